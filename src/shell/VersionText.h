#pragma once
namespace telvaran {

// The program's version as the menu and the start-up animation show it: the system's own
// text, which stays as it is. The build's version (CMake's project version,
// TELVARAN_VERSION) is what --version, the exported settings and the package carry; the
// two happen to agree today and need not.
inline constexpr const char* VersionText = "2.2";

}  // namespace telvaran
