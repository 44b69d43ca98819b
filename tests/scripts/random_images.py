"""Random configuration images written as HEX dumps, for the scripts that check what any
image gives: standard and expanded, and some of them erased (0xFF) in half their bytes,
where the reports say "not programmed"."""
import os
import random
import shutil


def write_random_images(folder, speech, count, seed=613):
    """Writes count dumps, each E2PROM.HEX beside a copy of speech in a folder of its own
    under folder; returns those folders."""
    generator = random.Random(seed)
    folders = []
    for number in range(count):
        rows = 384 if number % 2 == 0 else 512
        data = bytes(generator.getrandbits(8) for _ in range(rows * 16))
        if number % 3 == 2:
            data = bytes(0xFF if b < 128 else b for b in data)
        lines = []
        for row in range(rows):
            chunk = data[row * 16:row * 16 + 16]
            address = row * 16 & 0xFFFF
            body = bytes([16, address >> 8, address & 0xFF, 0]) + chunk
            lines.append(":" + body.hex().upper() + f"{(-sum(body)) & 0xFF:02X}")
        lines.append(":00000001FF")
        image = os.path.join(folder, f"random{number}")
        os.mkdir(image)
        with open(os.path.join(image, "E2PROM.HEX"), "w", newline="") as out:
            out.write("\r\n".join(lines) + "\r\n")
        shutil.copy(speech, os.path.join(image, "speech.dat"))
        folders.append(image)
    return folders
