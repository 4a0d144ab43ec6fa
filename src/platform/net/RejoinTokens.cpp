/*
 * Makes random tokens, converts them to and from hex text, and holds one byte record per parked
 * token for a grace period. Park stores a record with the time of loss, Redeem takes it out at
 * most once, and Expire returns the records whose time has run out. No clock is read here: callers
 * pass `now`, and it must come from the same clock throughout.
 */
#include "platform/net/RejoinTokens.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace vq {

std::optional<RejoinTokens::Token> RejoinTokens::MakeToken() {
  Token token{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // carries on from `filled`. Another error gives no token rather than a partly filled one.
  while (filled < token.size()) {
    const ssize_t got = ::getrandom(token.data() + filled, token.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  return token;
}

std::string RejoinTokens::ToHex(const Token& token) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(token.size() * 2);
  for (std::uint8_t b : token) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0xf]);
  }
  return text;
}

std::optional<RejoinTokens::Token> RejoinTokens::FromHex(const std::string& text) {
  if (text.size() != kTokenBytes * 2) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Token token{};
  for (std::size_t i = 0; i < token.size(); ++i) {
    const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The high digit comes first: "a7" gives 10 << 4 | 7 = 167.
    token[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return token;
}

std::size_t RejoinTokens::TokenHash::operator()(const Token& t) const {
  // The bytes are random already: the first eight make a fine hash.
  std::uint64_t h = 0;
  std::memcpy(&h, t.data(), sizeof h);
  return static_cast<std::size_t>(h);
}

void RejoinTokens::Park(const Token& token, std::vector<std::uint8_t> record, double now) {
  parked_[token] = Parked{std::move(record), now};
}

std::optional<std::vector<std::uint8_t>> RejoinTokens::Redeem(const Token& token, double now) {
  auto it = parked_.find(token);
  if (it == parked_.end()) return std::nullopt;
  // A token redeemed exactly at the limit still counts; Expire compares with a strict > so that
  // both agree on that moment.
  const bool inTime = now - it->second.lostAt <= grace_;
  std::optional<std::vector<std::uint8_t>> record;
  if (inTime) record = std::move(it->second.record);
  parked_.erase(it);  // once only, in time or not
  return record;
}

std::vector<RejoinTokens::Expired> RejoinTokens::Expire(double now) {
  std::vector<Expired> gone;
  for (auto it = parked_.begin(); it != parked_.end();) {
    if (now - it->second.lostAt > grace_) {
      gone.push_back(Expired{it->first, std::move(it->second.record)});
      it = parked_.erase(it);
    } else {
      ++it;
    }
  }
  return gone;
}

}  // namespace vq
