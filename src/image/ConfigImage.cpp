/*
 * Turns a row and offset, or an address, into an index within one bounds-checked byte array.
 */
#include "image/ConfigImage.h"

namespace telvaran {

namespace {
// Checks against MaxRows, not RowCount(), so rows 385-512 stay reachable in a standard image too.
bool InStorage(int row, int offset) {
    return row >= 1 && row <= ConfigImage::MaxRows && offset >= 1 && offset <= ConfigImage::RowBytes;
}
}  // namespace

uint8_t ConfigImage::ImageByte(int row, int offset) const {
    return InStorage(row, offset) ? bytes_[(row - 1) * RowBytes + (offset - 1)] : 0;
}

void ConfigImage::SetImageByte(int row, int offset, uint8_t value) {
    if (InStorage(row, offset)) bytes_[(row - 1) * RowBytes + (offset - 1)] = value;
}

uint8_t ConfigImage::ByteAt(int address) const {
    return address >= 0 && address < MaxRows * RowBytes ? bytes_[address] : 0;
}

}  // namespace telvaran
