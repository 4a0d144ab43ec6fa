// The host's rejoin book: unguessable tokens, a record handed back once within the
// grace time, and wrong, reused or late tokens treated as fresh joins.
#include <gtest/gtest.h>

#include <set>

#include "platform/net/RejoinTokens.hpp"

namespace vq {
namespace {

TEST(RejoinTokens, TokensAreFreshEachTimeAndSurviveTheirHexForm) {
  std::set<RejoinTokens::Token> seen;
  for (int i = 0; i < 200; ++i) {
    // A token can be missing, so the optional is asserted before it is read; the later tests
    // dereference it directly.
    const auto token = RejoinTokens::MakeToken();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(seen.insert(*token).second) << "a token came twice";
    const std::string hex = RejoinTokens::ToHex(*token);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(RejoinTokens::FromHex(hex), token);
  }
  // The refused forms are an empty string, a single byte, 32 characters ending in a non-hex "g",
  // upper-case digits and 33 characters. Only the lower-case form that ToHex writes is read back.
  for (const char* bad : {"", "00", "0123456789abcdef0123456789abcdeg", "0123456789ABCDEF0123456789ABCDEF",
                          "0123456789abcdef0123456789abcdef0"})
    EXPECT_FALSE(RejoinTokens::FromHex(bad).has_value()) << bad;
}

TEST(RejoinTokens, ARecordComesBackOnceWithinTheGraceTimeAndNeverToAnotherToken) {
  RejoinTokens book(30.0);
  const auto mine = *RejoinTokens::MakeToken();
  const auto other = *RejoinTokens::MakeToken();
  const std::vector<std::uint8_t> record{1, 2, 3};
  struct Case {
    const char* what;
    double lostAt, back;
    bool sameToken;
    bool returned;
  };
  const Case cases[] = {
      {"back after 10 s", 100.0, 110.0, true, true},
      {"back at the grace time's very end", 100.0, 130.0, true, true},
      {"back after 40 s", 100.0, 140.0, true, false},
      {"a wrong token", 100.0, 101.0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Grace is 30 s and its end counts as inside: lost at 100, back at 130 still returns the
    // record, back at 140 does not.
    book.Park(mine, record, c.lostAt);
    const auto got = book.Redeem(c.sameToken ? mine : other, c.back);
    EXPECT_EQ(got.has_value(), c.returned);
    if (got) {
      EXPECT_EQ(*got, record);
    }
    EXPECT_FALSE(book.Redeem(c.sameToken ? mine : other, c.back).has_value()) << "a token is good once";
    // The wrong-token case leaves its record parked, so a far-off time empties the book before the
    // next case parks under the same token.
    book.Expire(1e9);
  }
}

TEST(RejoinTokens, ExpiryHandsOverOnlyTheTokensPastTheGraceTime) {
  RejoinTokens book(30.0);
  const auto early = *RejoinTokens::MakeToken();
  const auto late = *RejoinTokens::MakeToken();
  book.Park(early, {7}, 0.0);
  book.Park(late, {8}, 20.0);
  // At 30.0 the early record is exactly 30 s old and stays. At 31.0 it is past the limit, while
  // the late one, parked at 20.0, is 11 s old and can still be redeemed.
  EXPECT_TRUE(book.Expire(30.0).empty());
  const auto gone = book.Expire(31.0);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].token, early);
  EXPECT_EQ(gone[0].record, std::vector<std::uint8_t>{7});
  EXPECT_EQ(book.parked(), 1u);
  EXPECT_FALSE(book.Redeem(early, 31.0).has_value());
  EXPECT_EQ(book.Redeem(late, 31.0), std::vector<std::uint8_t>{8});
}

}  // namespace
}  // namespace vq
