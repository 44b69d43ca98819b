#pragma once
// The file rules of a dump's name: the probes, how a typed name becomes a file, and the
// kind of file it is.
#include <string>

namespace telvaran {

// The file probes of the dialogue; neither ever fails.
// The length in bytes of a readable plain file, or 0 (missing, a folder, unreadable).
long FileLength(const std::string& name);
// True when the name is a plain file that can be opened for reading.
bool CanOpenFile(const std::string& name);
// A name without "." takes its ".DAT" file when that exists, else its ".HEX" file;
// otherwise, and for a name with ".", the name stays as typed.
std::string ResolveFileName(const std::string& typed);

enum class FileKind { HexDump, Cache, Unknown };
// By the text after the name's first ".", in any case: "HEX" or "DAT".
FileKind KindOfFile(const std::string& name);

}  // namespace telvaran
