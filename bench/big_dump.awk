# awk -v records=N -f bench/big_dump.awk > BIG.HEX
# An Intel HEX dump of N 16-byte data records with CR LF line ends, an extended linear
# address record before every 4096 of them (so that a general HEX tool places the data
# past 64 KiB right; Telvaran skips those lines, which are not 43 characters long), and
# the end-of-file record.
function record(count, address, kind, data,    body, sum, i, n, parts) {
    body = sprintf("%02X%04X%02X", count, address, kind)
    sum = count + int(address / 256) + address % 256 + kind
    n = split(data, parts, " ")
    for (i = 1; i <= n; i++) {
        body = body sprintf("%02X", parts[i])
        sum += parts[i]
    }
    printf ":%s%02X\r\n", body, (256 - sum % 256) % 256
}
BEGIN {
    if (records == "") records = 100000
    for (n = 0; n < records; n++) {
        if (n % 4096 == 0) {
            upper = int(n * 16 / 65536)
            record(2, 0, 4, int(upper / 256) " " upper % 256)
        }
        data = ""
        for (i = 0; i < 16; i++) data = data " " (n + i) % 256
        record(16, (n * 16) % 65536, 0, data)
    }
    printf ":00000001FF\r\n"
}
