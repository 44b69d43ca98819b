// Menu c: the meter type of each of the 16 meter faces and the temperature calibration.
#include <cstdio>
#include <string>

#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int kFaceCount = 16;
constexpr int kFirstFaceAddress = 0x074B;  // face 1: row 117, byte 12
constexpr int kCalibrationLowAddress = 0x0765;   // row 119, byte 6
constexpr int kCalibrationHighAddress = 0x0766;  // row 119, byte 7
constexpr int kCalibrationZero = 28672;

std::string FaceTypeName(uint8_t typeCode) {
    if (typeCode < MeterFaceTypes.size()) return std::string(MeterFaceTypes[typeCode]);
    return "Undefined !";
}

std::string FaceLabel(int face) {
    char number[3];
    std::snprintf(number, sizeof number, "%02d", face);
    return "Meter Face " + std::string(number) + " assigned....... ";
}

}  // namespace

void MeterFacesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport("Meter Face Assignments", 1, 0, 0);
    const ConfigImage& image = report.image;
    const int calibration =
        256 * image.ByteAt(kCalibrationHighAddress) + image.ByteAt(kCalibrationLowAddress) - kCalibrationZero;

    report.questions.ClearReportScreen();
    for (int face = 1; face <= kFaceCount; ++face) {
        writer.EmitLine(FaceLabel(face) + FaceTypeName(image.ByteAt(kFirstFaceAddress + face - 1)));
    }
    // Written past the writer: not counted on the page and without the left margin.
    writer.WriteToChannel("\n");
    writer.EmitLine("Temperature Calibrate Constant........." + NumberText(static_cast<float>(calibration)) +
                        " UNITS");
    writer.EndReport();
}

}  // namespace telvaran
