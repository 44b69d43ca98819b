#include "shell/ByteTools.h"

#include "shell/App.h"

namespace telvaran {

void BitCalculator(App&) {}  // placeholder
void ByteViewer(App&) {}     // placeholder

}  // namespace telvaran
