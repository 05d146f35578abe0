/*
 * Checks the text form and the outbox built on it. The text cases encode and decode lists and feed
 * the decoder damaged texts; the outbox cases run on an in-memory store, which also counts saves.
 */
#include "withdrawal/notice_outbox.h"

#include <gtest/gtest.h>

namespace app {
namespace {

Notice notice(std::string receipt, std::string coins, int failures = 0) {
  return Notice{std::move(receipt),
                {{"apps", "a@b.c"}, {"uid", "Ondrell : QZT Vantor Miner"}, {"coins", std::move(coins)}},
                failures};
}

// The attempt counts are compared separately because same_as() leaves them out. The size assertion
// ends this helper early, so the loop does not index past the shorter list.
void expect_same(const std::vector<Notice>& got, const std::vector<Notice>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].same_as(want[i])) << "notice " << i;
    EXPECT_EQ(got[i].failed_attempts, want[i].failed_attempts) << "notice " << i;
  }
}

// The cases hold texts that look like the format's own separators, an embedded null byte,
// multibyte characters, a notice without fields and a long value. 123456789 has nine digits, the
// most that the reader takes for one count.
TEST(NoticeText, AnyBytesSurviveTheRoundTrip) {
  const std::vector<std::vector<Notice>> cases = {
      {},
      {notice("RFX123456789987654321", "12 QZT")},
      {notice("", ""), notice("RFX1", " 12 \n3:4 5\n", 7)},
      {notice("R", std::string("nul\0byte", 8)), notice("R2", "Grüße 😀 <br>&=%", 123456789)},
      {Notice{"RFX9", {}, 0}},
      {notice("RFX", std::string(100000, 'x'))},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const std::optional<std::vector<Notice>> back = decode_notices(encode_notices(cases[i]));
    ASSERT_TRUE(back);
    expect_same(*back, cases[i]);
  }
  EXPECT_TRUE(decode_notices("").value().empty()) << "a key that holds nothing";
}

// Each text breaks one rule. The length 99 asks for more bytes than are left, and the signs in -1
// and +1 are not digits. Of 99999999999 the reader takes nine digits, and the two left over stand
// where a space must follow.
TEST(NoticeText, MalformedTextsAreRefused) {
  const std::string good = encode_notices({notice("RFX1", "12 QZT")});
  for (const std::string& bad : {
           std::string("garbage"),
           std::string("notices/2\n"),
           good.substr(0, good.size() - 1),  // cut short
           good + "x",
           std::string("notices/1\n4:RFX1 0 1 4:apps 99:short\n"),
           std::string("notices/1\n4:RFX1 -1 0\n"),
           std::string("notices/1\n4:RFX1 0 +1 4:apps 1:x\n"),
           std::string("notices/1\n4:RFX1 0 99999999999\n"),
       }) {
    EXPECT_FALSE(decode_notices(bad)) << bad;
  }
}

TEST(NoticeOutbox, KeepsPendingNoticesAndTheLastOneWithoutSaving) {
  platform::MemoryPrefStore store;
  NoticeOutbox outbox(store);
  EXPECT_FALSE(outbox.last());
  outbox.keep(notice("RFX1", "12 QZT"));
  outbox.keep(notice("RFX2", "15 QZT"));
  EXPECT_EQ(store.save_count(), 0);
  expect_same(outbox.pending(), {notice("RFX1", "12 QZT"), notice("RFX2", "15 QZT")});
  ASSERT_TRUE(outbox.last());
  EXPECT_TRUE(outbox.last()->same_as(notice("RFX2", "15 QZT")));

  EXPECT_EQ(outbox.count_failure(notice("RFX1", "12 QZT")), 1);
  EXPECT_EQ(outbox.count_failure(notice("RFX1", "12 QZT")), 2);
  // The receipt matches but the coins differ, so nothing is counted, and the pending notice below
  // still has two failures.
  EXPECT_EQ(outbox.count_failure(notice("RFX1", "13 QZT")), std::nullopt) << "fields take part";
  EXPECT_TRUE(outbox.remove(notice("RFX2", "15 QZT")));
  EXPECT_FALSE(outbox.remove(notice("RFX2", "15 QZT")));
  expect_same(outbox.pending(), {notice("RFX1", "12 QZT", 2)});
  EXPECT_TRUE(outbox.last()->same_as(notice("RFX2", "15 QZT"))) << "a delivered notice stays the last one";
  EXPECT_FALSE(outbox.holds(notice("RFX2", "15 QZT")));
}

TEST(NoticeOutbox, AnUnreadableTextHoldsNothing) {
  platform::MemoryPrefStore store;
  store.set_string(NoticeOutbox::kPendingKey, "notices/1\nbroken");
  NoticeOutbox outbox(store);
  EXPECT_TRUE(outbox.pending().empty());
  // The unreadable text is read as an empty list, so keeping a notice replaces it with a
  // well-formed text of one.
  outbox.keep(notice("RFX1", "12 QZT"));
  expect_same(outbox.pending(), {notice("RFX1", "12 QZT")});
}

}  // namespace
}  // namespace app
