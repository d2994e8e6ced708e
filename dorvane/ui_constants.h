// The values the program's windows share: the colours of its forms and
// controls, the styles of its message boxes and the answer a Yes button
// gives. Each stands here once, under one name, so that a form and the
// next one cannot drift apart.
#pragma once
#include <windows.h>

namespace dorvane {

// Colours, as 0x00BBGGRR.
constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kDarkGrey = 0x00404040;
constexpr COLORREF kGrey = 0x00C0C0C0;
constexpr COLORREF kWhite = 0x00FFFFFF;
// The face of the large buttons and of the licence text.
constexpr COLORREF kPaleBlue = 0x00FFC0C0;

// Message-box styles, as tk::MsgBox takes them.
constexpr int kPlainStyle = MB_OK;                                    // OK, no icon
constexpr int kYesNoStyle = MB_YESNO;                                 // Yes and No, no icon
constexpr int kCriticalStyle = MB_ICONHAND;                           // stop icon, OK
constexpr int kExclamationStyle = MB_ICONEXCLAMATION;                 // exclamation icon, OK
constexpr int kInformationStyle = MB_ICONINFORMATION;                 // information icon, OK
constexpr int kQuestionStyle = MB_ICONQUESTION | MB_YESNO;            // question icon, Yes and No
// Delete File's question: Yes and No with the icon bits 0x50, as the
// original program set them.
constexpr int kDeleteQuestionStyle = MB_YESNO | MB_ICONINFORMATION | MB_ICONHAND;

// The title of the messages that tell how a copy of a found file went, and
// the text of a failed one.
constexpr wchar_t kCopyTitle[] = L"KELVARIN";
constexpr wchar_t kNotCopiedText[] = L"Error. File not copied!";

// What tk::MsgBox returns for the Yes button.
constexpr int kYes = IDYES;

static_assert(kQuestionStyle == 36 && kDeleteQuestionStyle == 84 && kYes == 6,
              "the values the message boxes have always had");

}  // namespace dorvane
