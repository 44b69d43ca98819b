#pragma once
// The source and build trees' files the tests read: the sample dumps, and the golden
// pages that report text is compared with.
#include <string>

namespace telvaran::testing {

std::string SourcePath(const std::string& relative);  // in the source tree
std::string BuildPath(const std::string& relative);   // in the build tree
// The path of a sample's dump in the build tree ("standard" or "expanded").
std::string Sample(const std::string& name);

// Compares text with tests/golden/<name>, naming the first line that differs; with
// TELVARAN_UPDATE_GOLDEN=1 in the environment it writes the golden file instead
// (scripts/update-golden does that).
void ExpectGolden(const std::string& name, const std::string& text);
// The text of tests/golden/<name>, for a test that compares a part of it.
std::string GoldenText(const std::string& name);
// The same for a file of the source tree that the tests make from the program (a
// document), said by its path from the top; what to do is named on a difference.
void ExpectMadeFile(const std::string& relative, const std::string& text);

}  // namespace telvaran::testing
