#pragma once
// The host's book of rejoin tokens. Each accepted device is handed a token; when its
// connection is lost the host parks what the device's player object was (an opaque record
// the game writes) under that token. A device that comes back within the grace time
// and shows the same token gets the record back, once; a wrong, reused or expired
// token is a fresh join. Tokens come from the system's CSPRNG (getrandom), so nobody
// can guess another player's. The tokens live in memory only, never in preferences.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class RejoinTokens {
 public:
  static constexpr std::size_t kTokenBytes = 16;
  using Token = std::array<std::uint8_t, kTokenBytes>;
  static constexpr double kDefaultGraceSeconds = 30.0;

  explicit RejoinTokens(double graceSeconds = kDefaultGraceSeconds) : grace_(graceSeconds) {}

  // A fresh token for an accepted device; none (with a log line by the caller) when
  // the system's random source fails, so the device simply cannot rejoin.
  static std::optional<Token> MakeToken();
  // The token as 32 lowercase hex digits, and back; none for anything else.
  static std::string ToHex(const Token& token);
  static std::optional<Token> FromHex(const std::string& text);

  // The connection holding `token` was lost at `now`: keep `record` for the grace time.
  void Park(const Token& token, std::vector<std::uint8_t> record, double now);
  // The record parked under `token`, handed out once and only within the grace time.
  std::optional<std::vector<std::uint8_t>> Redeem(const Token& token, double now);
  struct Expired {
    Token token;
    std::vector<std::uint8_t> record;
  };
  // Tokens whose grace time is over by `now`, with their records, removed from the
  // book (the host then removes their player objects as for any leaver).
  std::vector<Expired> Expire(double now);
  void Clear() { parked_.clear(); }

  std::size_t parked() const { return parked_.size(); }
  double graceSeconds() const { return grace_; }

 private:
  struct Parked {
    std::vector<std::uint8_t> record;
    double lostAt = 0.0;
  };
  struct TokenHash {
    std::size_t operator()(const Token& t) const;
  };
  double grace_;
  std::unordered_map<Token, Parked, TokenHash> parked_;
};

}  // namespace vq
