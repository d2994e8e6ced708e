// The engine's one UTF-8 codec: the reader's lenient decoding and the
// writer's strict one on the same inputs, and encoding back.
#include <gtest/gtest.h>

#include <string>

#include "jet/utf8.h"

namespace {

struct Case {
  const char* what;
  std::string utf8;
  std::u16string lenient;  // what the reader makes of it
  bool strict_ok;          // whether the writer takes it
};

const Case cases[] = {
    {"ASCII", "abc", u"abc", true},
    {"empty", "", u"", true},
    {"two-byte", "\xC3\xA9", u"\u00E9", true},
    {"three-byte", "\xE2\x82\xAC", u"\u20AC", true},
    {"four-byte: a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600", true},
    {"a stray continuation byte", "a\x80" "b", u"a\uFFFD" "b", false},
    {"an invalid lead byte", "\xFF" "a", u"\uFFFD" "a", false},
    {"cut short at the end", "a\xE2\x82", u"a\uFFFD", false},
    {"a lead byte without its continuation", "\xC3" "a", u"\uFFFD" "a", false},
    {"overlong: read, not written", "\xC0\xAF", u"/", false},
    {"a surrogate: read, not written", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800)), false},
    {"past U+10FFFF: not written", "\xF4\x90\x80\x80", std::u16string{char16_t(0xDC00), char16_t(0xDC00)}, false},
};

TEST(Utf8, LenientAndStrictDecoding) {
  for (const Case& c : cases) {
    std::u16string lenient;
    EXPECT_TRUE(jet::utf8::decode(c.utf8, lenient, false)) << c.what;
    EXPECT_EQ(lenient, c.lenient) << c.what;
    std::u16string strict;
    EXPECT_EQ(jet::utf8::decode(c.utf8, strict, true), c.strict_ok) << c.what;
    if (c.strict_ok) {
      EXPECT_EQ(strict, c.lenient) << c.what;
    }
  }
}

TEST(Utf8, EncodesWhatStrictDecodingTakes) {
  for (const Case& c : cases) {
    if (c.strict_ok) {
      EXPECT_EQ(jet::utf8::encode(c.lenient), c.utf8) << c.what;
    }
  }
  // A lone surrogate has no UTF-8 form: it is written as U+FFFD.
  EXPECT_EQ(jet::utf8::encode(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(jet::utf8::encode(std::u16string{u'a', char16_t(0xD800)}), "a\xEF\xBF\xBD");
}

}  // namespace
