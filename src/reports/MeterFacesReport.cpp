// Menu c, "Meter Face Assignments": the meter type of each of the 16 meter faces and the temperature calibration.
#include <string>
#include <string_view>

#include "reports/LineText.h"
#include "reports/Reports.h"
#include "tables/Decoders.h"
#include "tables/Tables.h"

namespace telvaran {

namespace {

constexpr int FaceCount = 16;
constexpr int FirstFaceAddress = 0x074B;  // face 1: row 117, byte 12
constexpr int CalibrationLowAddress = 0x0765;   // row 119, byte 6
constexpr int CalibrationHighAddress = 0x0766;  // row 119, byte 7
constexpr int CalibrationZero = 28672;

// A type code without an entry is no meter type: the page says so, the value is none.
Setting FaceSetting(std::string_view label, int address, uint8_t typeCode) {
    Setting setting{.label = label, .text = "Undefined !", .address = address};
    if (typeCode < MeterFaceTypes.size()) {
        setting.text = MeterFaceTypes[typeCode];
        setting.value = SettingValue::Text(setting.text);
    }
    return setting;
}

}  // namespace

void MeterFacesReport(ReportContext& report) {
    ReportWriter& writer = report.writer;
    writer.BeginReport(CatalogTitle(MeterFacesReport), 1, 0, 0);
    const ConfigImage& image = report.image;
    const int calibrationHigh = image.ImageByte(MemoryAddress{CalibrationHighAddress});
    const int calibrationLow = image.ImageByte(MemoryAddress{CalibrationLowAddress});
    const int calibration = 256 * calibrationHigh + calibrationLow - CalibrationZero;

    report.questions.ClearReportScreen();
    LineText label;
    for (int face = 1; face <= FaceCount; ++face) {
        const int address = FirstFaceAddress + face - 1;
        writer.SetSection({}, face);
        // Exactly 30 characters: "Meter Face 01 assigned....... ".
        writer.EmitSetting(FaceSetting(label.Of("Meter Face ", Digits{face, 2}, " assigned....... "), address,
                                       image.ImageByte(MemoryAddress{address})));
    }
    writer.SetSection({});
    // Written past the writer: not counted on the page and without the left margin.
    writer.WriteToChannel("\n");
    LineText valueText;
    writer.EmitSetting({.label = "Temperature Calibrate Constant.........",
                        .text = valueText.Of(NumberTextChars(static_cast<float>(calibration)), " UNITS"),
                        .value = SettingValue::Number(calibration),
                        .address = CalibrationLowAddress,
                        .bytes = 2});
    writer.EndReport();
}

void MeterFacesFields(FieldDictionary& fields) {
    LineText label;
    for (int face = 1; face <= FaceCount; ++face) {
        FieldDeclaration field{.label = std::string(SettingLabel(label.Of("Meter Face ", Digits{face, 2}, " assigned"))),
                               .nullable = true};
        field.key = SettingKey(field.label);
        for (const std::string_view type : MeterFaceTypes) field.words.emplace_back(type);
        fields.Add(std::move(field));
    }
    fields.Add({.key = "temperature_calibrate_constant",
                .label = "Temperature Calibrate Constant",
                .type = SettingType::Number});
}

}  // namespace telvaran
