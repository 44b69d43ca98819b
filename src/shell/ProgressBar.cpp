#include "shell/ProgressBar.h"

#include <string>

#include "platform/Cp437.h"

namespace telvaran {

void ProgressBar::Draw(int row, int column, int width, bool framed) {
    Console& console = console_;
    width_ = width;
    const std::string cells(width + 1, cp437::LightShade);
    if (framed) {
        const std::string line(width + 1, cp437::Horizontal);
        console.writeAt(row, column, std::string(1, cp437::TopLeft) + line + cp437::TopRight);
        console.writeAt(row + 1, column, std::string(1, cp437::Vertical) + cells + cp437::Vertical);
        console.writeAt(row + 2, column, std::string(1, cp437::BottomLeft) + line + cp437::BottomRight);
    } else {
        console.writeAt(row, column, cells);
    }
    // Long work follows without a key read: show the bar now, not after the work.
    console.present();
}

void ProgressBar::Step(long total, long current) {
    Console& console = console_;
    const long interval = width_ > 0 ? total / width_ : 0;
    // With a total smaller than the width there is no interval; the bar stays empty.
    if (interval <= 0 || current % interval != 0) return;
    const CursorPos at = console.cursor();
    if (console.codeAt(at.row, at.column) != static_cast<uint8_t>(cp437::LightShade)) return;
    const TextAttr saved = console.attr();
    console.setAttr({scheme_.ProgressForeground(), saved.background, false});
    console.writeAt(at.row, at.column, std::string(1, cp437::FullBlock));
    console.setAttr(scheme_.NormalColors());
    console.setCursor(at.row, at.column + 1);
    console.present();  // at most one refresh per cell: the bar moves while the work runs
}

}  // namespace telvaran
