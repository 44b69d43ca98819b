#pragma once
// The two tools the menu does not show: Y the bit calculator, Z the byte viewer.
namespace telvaran {

struct App;

void BitCalculator(App& app);
void ByteViewer(App& app);

}  // namespace telvaran
