// File-name patterns of the file list: "*" matches any run of characters,
// "?" exactly one, everything else itself, without regard to case. Several
// patterns may be joined by ";" ("*.rtf;*.doc"); a name matching any of them
// matches once. A part ending in ".*" also matches what it matches without
// that ending, so "*.*" takes every file, names without a dot too. Parts are
// trimmed of blanks; a pattern without any non-empty part matches nothing.
#pragma once
#include <string>
#include <vector>

namespace trawlbox {

// Upper-cases a name the way the matcher and the list order compare names.
std::wstring FoldCase(const std::wstring& text);

class Pattern {
 public:
  Pattern() = default;
  explicit Pattern(const std::wstring& text);

  const std::wstring& Text() const { return text_; }
  bool Matches(const std::wstring& name) const { return MatchesFolded(FoldCase(name)); }
  // The same for a name already passed through FoldCase.
  bool MatchesFolded(const std::wstring& foldedName) const;

 private:
  std::wstring text_;
  std::vector<std::wstring> parts_;  // upper-cased, non-empty
};

}  // namespace trawlbox
