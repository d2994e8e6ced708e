// The end-user agreement shown on a first start: 37 lines, each ended by
// CR LF (the blank ones too).
#include "dorvane/startup/agreement.h"

namespace dorvane::startup {

// Joins the table into the one string that kvTerms gives its locked Text1 as starting text. The
// agreement helper in kvterms.cpp keeps the result in a static, because it hands out a bare
// pointer that would dangle if the string were a temporary. Some wording here is tied to other
// code and has to change with it: the last line repeats kNotice in kvterms.cpp word for word, and
// section 3 tells the user about the first-use record that kvTerms writes.
std::wstring agreementText() {
  // One entry is one paragraph, however long, and carries no line end of its own, since the loop
  // below adds it. The array takes its size from the entries, so a line can be added or removed
  // without adjusting a count. The comma after each entry matters: without it the compiler joins
  // two neighbouring literals into one, and two paragraphs run together with no error.
  static const wchar_t* const kLines[] = {
      L"END USER LICENCE AGREEMENT FOR TEVRIN DORVANE V2.0",
      L"",
      L"This agreement is made between you, the person or the organisation that installs or runs this program (\"you\"), and its developer, quennick, who publishes it under the name Kelvarin (\"the maker\").",
      L"",
      L"PLEASE READ THESE TERMS CAREFULLY BEFORE YOU USE THE SOFTWARE. BY TICKING THE BOX BELOW AND CHOOSING ACCEPT, OR BY RUNNING THE SOFTWARE IN ANY OTHER WAY, YOU AGREE TO BE BOUND BY EVERY TERM OF THIS AGREEMENT. IF YOU DO NOT AGREE, CHOOSE EXIT AND REMOVE EVERY COPY OF THE SOFTWARE.",
      L"",
      L"1. THE SOFTWARE",
      L"\"The software\" means the program Tevrin Dorvane, its search component Trawlbox, the pictures, texts and help that come with them, and every update or corrected version the maker may offer later, whatever the medium that carried them.",
      L"",
      L"2. LICENCE",
      L"The maker grants you a personal, non-exclusive and non-transferable licence to install and run the software on any number of computers that you own or control, for your own non-commercial purposes only. You may make copies of the software for backup. You may give the software to others free of charge, provided you give it complete and unchanged, with this agreement.",
      L"You may not sell, rent or lease the software, charge for it, or bundle it with a product that is sold. You may not remove or alter any notice of the maker's rights in the software or in its pictures.",
      L"",
      L"3. WHAT THE SOFTWARE DOES",
      L"The software searches the drives of your computer for files by name and lets you delete, run, play, copy and view the files it finds. A file that you delete with it is removed at once and cannot be brought back by the software. You alone decide which files you act on.",
      L"The software keeps a small record of the date of its first use in the folder C:\\SAVE\\KV and a list of saved paths beside the program. It sends nothing over a network.",
      L"",
      L"4. NO WARRANTY",
      L"THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NON-INFRINGEMENT. THE MAKER DOES NOT WARRANT THAT THE SOFTWARE WILL MEET YOUR NEEDS, RUN WITHOUT INTERRUPTION OR BE FREE OF ERRORS.",
      L"",
      L"5. LIMITATION OF LIABILITY",
      L"IN NO EVENT SHALL THE MAKER OR THE DEVELOPER BE LIABLE FOR ANY DAMAGES WHATSOEVER, INCLUDING LOST DATA, LOST FILES, LOST PROFITS OR ANY OTHER DIRECT, INDIRECT, INCIDENTAL OR CONSEQUENTIAL DAMAGES, ARISING OUT OF THE USE OF THE SOFTWARE OR THE INABILITY TO USE IT, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGES.",
      L"",
      L"6. ENDING THIS AGREEMENT",
      L"This agreement lasts until it is ended. It ends at once, without notice, if you break any of its terms. You may end it at any time by removing every copy of the software. The maker may publish a new version of these terms at the address below; a new version applies only to copies received after it was published.",
      L"",
      L"7. GENERAL",
      L"This agreement is the whole agreement between you and the maker about the software, and it replaces anything said or written about the software before. If a court finds a term of it unenforceable, that term is limited as far as the law requires and every other term stays in force. A failure of the maker to insist on a term is no waiver of that term. The laws of the place where you obtained the software govern this agreement, except where the law of your country of residence gives you rights that cannot be taken away by agreement; nothing here limits such rights. Questions about these terms, reports of faults and suggestions for the next version are welcome at the maker's web address or its social page, both written below. The names Tevrin Dorvane, Trawlbox and Kelvarin, and the pictures shown by the software, belong to the maker; this licence gives you no right to use them for anything but the software itself.",
      L"",
      L"=================================================================",
      L"Developer: quennick",
      L"Maker: Kelvarin",
      L"Web: https://www.kelvarin.example/",
      L"Social page: https://social.kelvarin.example/quennick",
      L"=================================================================",
      L"",
      L"BY USING THE SOFTWARE, YOU ACCEPT THESE TERMS.  IF YOU DO NOT ACCEPT THEM, DO NOT USE THE SOFTWARE.",
  };
  std::wstring text;
  // The entry is made a std::wstring first because a plain pointer and a literal cannot be added.
  // Both characters are needed, as a Windows multi-line edit box does not break a line at a bare
  // line feed. "1. THE SOFTWARE" has 15 characters and so adds 17 to the text; over the 37 entries
  // the line ends come to 74 characters. The last entry gets its pair too, so the text ends with a
  // line break.
  for (const wchar_t* line : kLines) text += std::wstring(line) + L"\r\n";
  // Each call builds a fresh string that belongs to the caller; only the table is shared between
  // calls.
  return text;
}

}  // namespace dorvane::startup
