// The main window searching folders beyond a 16-bit count, made by
// big_search.sh on the test drive: the results list takes 32,767 entries,
// the control's full-list message follows once and the summary counts what
// the list holds; 33,000 subfolders are walked whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"
#include "tests/support/toolkit_session.h"
#include "tests/trawlbox/test_support.h"
#include "trawlbox/trawler.h"

using namespace dorvane;

namespace {

using testsupport::Entries;
using testsupport::Lower;
using testsupport::Narrow;
using testsupport::TestDrive;

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE, testsupport::TestDriveUse::kAnnounced);

class BigSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    form1().Show();
  }
  void TearDown() override {
    form1().Unload();
    form2().Unload();
    boxes_.reset();
    clock_.reset();
  }
  // Searches FOLDER of the test drive for *.txt as the user would, with the
  // control's own message boxes answered by a user; returns their texts.
  std::vector<std::wstring> search(const std::wstring& folder) {
    form1().Text2.SetText(TestDrive() + L"\\" + folder);
    form1().Text1.SetText(L"*.txt");
    trawltest::MessageBoxAnswerer user;
    form1().Command1.Press();
    return user.Texts();
  }
  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};

}  // namespace

TEST_F(BigSearch, AFolderOfMoreMatchesFillsTheListThenTellsSo) {
  ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
  if (!form1().Trawler1.created()) GTEST_SKIP() << "the search control is not registered in this prefix";
  const std::vector<std::wstring> messages = search(L"many");
  EXPECT_EQ(messages, std::vector<std::wstring>{L"You've filled the list box. Abandoning search..."});
  ASSERT_EQ(32767, form1().List1.ListCount());
  const std::wstring folder = Lower(TestDrive() + L"\\many\\");
  EXPECT_EQ(folder + L"p00000.txt", Lower(form1().List1.List(0)));
  EXPECT_EQ(folder + L"p32766.txt", Lower(form1().List1.List(32766)));
  ASSERT_EQ(1u, boxes_->Shown().size());
  EXPECT_EQ(L"Search Result", boxes_->Shown()[0].title);
  EXPECT_NE(std::wstring::npos, boxes_->Shown()[0].prompt.find(L"\r\nResult found: 32767\r\n"))
      << Narrow(boxes_->Shown()[0].prompt);
  EXPECT_EQ(L"Finish search!", form1().Caption());
}

TEST_F(BigSearch, AFolderOfMoreSubfoldersIsWalkedWhole) {
  ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
  if (!form1().Trawler1.created()) GTEST_SKIP() << "the search control is not registered in this prefix";
  EXPECT_TRUE(search(L"wide").empty()) << "no message";
  const std::wstring folder = Lower(TestDrive() + L"\\wide\\");
  std::vector<std::wstring> got = Entries(form1().List1);
  for (auto& g : got) g = Lower(g);
  EXPECT_EQ(got, (std::vector<std::wstring>{folder + L"d32999\\a.txt", folder + L"d16500\\a.txt",
                                            folder + L"d00000\\a.txt", folder + L"top.txt"}));
  ASSERT_EQ(1u, boxes_->Shown().size());
  EXPECT_NE(std::wstring::npos, boxes_->Shown()[0].prompt.find(L"\r\nResult found: 4\r\n"));
}
