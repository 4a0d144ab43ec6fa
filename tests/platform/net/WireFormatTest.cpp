// The value encodings and the behaviour blocks, byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/net/NetReader.hpp"
#include "platform/net/NetWriter.hpp"
#include "platform/net/NetworkTypes.hpp"
#include "support/NetSampleBehaviours.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vqtest::TestEnemy;

// Runs one write on a fresh writer and returns a copy of its bytes, because the writer is
// destroyed on return. Each table row below therefore starts from an empty buffer.
Bytes Written(const std::function<void(vq::NetWriter&)>& write) {
  vq::NetWriter w;
  write(w);
  return Bytes(w.bytes().begin(), w.bytes().end());
}

TEST(WireEncoding, EachValueHasItsExactBytes) {
  struct Case {
    const char* name;
    std::function<void(vq::NetWriter&)> write;
    Bytes expected;
  };
  // Multi-byte values go out low byte first: -2 is 0xFFFFFFFE, so FE comes first, and the mask
  // 0x0102 becomes 02 01 and six zeros. A string starts with a two-byte length plus one, which
  // leaves 0 free to mean null: "ab" gives 3, the empty string 1. glm::quat takes w first in its
  // constructor, so the 1 of the identity rotation lands in the last four bytes.
  const Case cases[] = {
      {"bool true", [](auto& w) { w.WriteBool(true); }, {1}},
      {"bool false", [](auto& w) { w.WriteBool(false); }, {0}},
      {"int -2", [](auto& w) { w.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"float 1", [](auto& w) { w.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
      {"mask", [](auto& w) { w.WriteMask(0x0102); }, {0x02, 0x01, 0, 0, 0, 0, 0, 0}},
      {"vec2 x then y",
       [](auto& w) {
         // 1.0f is 0x3F800000 and -2.0f is 0xC0000000, so the last byte of each component shows
         // which one was written first.
         w.WriteVec2({1.0f, -2.0f});
       },
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
      {"quat x y z w",
       [](auto& w) { w.WriteQuat(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}},
      {"null string", [](auto& w) { w.WriteString(vq::NetString{}); }, {0, 0}},
      {"empty string", [](auto& w) { w.WriteString(vq::NetString{""}); }, {1, 0}},
      {"string ab", [](auto& w) { w.WriteString(std::string_view("ab")); }, {3, 0, 'a', 'b'}},
      {"object none", [](auto& w) { w.WriteObject(static_cast<const vq::GameObject*>(nullptr)); }, {0, 0, 0, 0}},
      {"EnemyState as int", [](auto& w) { w.Write(TestEnemy::EnemyState::Frozen); }, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.write), c.expected) << c.name;
}

// The stream carries no type tags, so the reads must come in the same order as the writes.
TEST(WireEncoding, ReaderReadsBackWhatTheWriterWrote) {
  vq::NetWriter w;
  w.WriteBool(true);
  w.WriteInt(std::numeric_limits<std::int32_t>::min());
  w.WriteFloat(-0.5f);
  w.WriteMask(~std::uint64_t{0});
  w.WriteVec3({1, 2, 3});
  // This quaternion is not of unit length (its squares add up to 0.39), so the exact comparison
  // below would fail if either side normalised it.
  w.WriteQuat(glm::quat(0.5f, 0.1f, 0.2f, 0.3f));
  w.WriteString(vq::NetString{});
  w.WriteString(vq::NetString{""});
  w.WriteString(std::string_view("\xc3\xa9t\xc3\xa9"));
  vq::NetReader r(w.bytes());
  bool b = false;
  std::int32_t i = 0;
  float f = 0;
  std::uint64_t m = 0;
  glm::vec3 v;
  glm::quat q;
  // The first string starts as "x" so that reading a null has to clear the old value; a reader
  // that left its target alone would fail the check below.
  vq::NetString nullString{"x"}, emptyString, utf8;
  // && evaluates from left to right and stops at the first failure, which keeps the reads in
  // stream order.
  ASSERT_TRUE(r.ReadBool(b) && r.ReadInt(i) && r.ReadFloat(f) && r.ReadMask(m) && r.ReadVec3(v) && r.ReadQuat(q) &&
              r.ReadString(nullString) && r.ReadString(emptyString) && r.ReadString(utf8));
  // Reaching the end shows that the reads consumed exactly as many bytes as the writes produced.
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(b);
  EXPECT_EQ(i, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(f, -0.5f);
  EXPECT_EQ(m, ~std::uint64_t{0});
  EXPECT_EQ(v, glm::vec3(1, 2, 3));
  EXPECT_EQ(q, glm::quat(0.5f, 0.1f, 0.2f, 0.3f));
  EXPECT_FALSE(nullString.has_value());
  EXPECT_EQ(emptyString, vq::NetString{""});
  EXPECT_EQ(utf8, vq::NetString{"\xc3\xa9t\xc3\xa9"});
}

TEST(WireEncoding, AnyNonZeroByteReadsAsTrue) {
  const Bytes bytes{2};
  vq::NetReader r(bytes);
  bool b = false;
  ASSERT_TRUE(r.ReadBool(b));
  EXPECT_TRUE(b);
}

TEST(WireEncoding, WriterRefusesStringsOf32768BytesOrMore) {
  vq::Device dev;
  // The refused write below reports an error, and the test looks for it in this device's log, so
  // the device is put in scope before any writer is used.
  vq::Device::Scope scope(dev);
  dev.log().SetEcho(false);
  vq::NetWriter longest;
  EXPECT_TRUE(longest.WriteString(std::string(32767, 'a')));
  EXPECT_TRUE(longest.ok());
  EXPECT_EQ(longest.bytes()[0], 0x00);
  EXPECT_EQ(longest.bytes()[1], 0x80);  // length 32768 = bytes + 1

  // 32768 bytes would need the prefix 32769 (0x8001), which still fits in two bytes, so the
  // refusal comes from the length limit and not from overflow. The size of 0 shows that no prefix
  // is left behind when the string is refused.
  vq::NetWriter tooLong;
  EXPECT_FALSE(tooLong.WriteString(std::string(32768, 'a')));
  EXPECT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.size(), 0u);
  EXPECT_TRUE(dev.log().Contains(vq::LogLevel::Error, "too long to send"));
}

// Each row must fail its read, put the reader in the failed state and give an error containing the
// expected reason, so that a block refused for some other reason does not pass.
TEST(WireEncoding, BadBlocksFailWithoutReadingPastTheirEnd) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::function<bool(vq::NetReader&)> read;
    const char* reason;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The float's bit pattern is split into bytes by shifting, low byte first as on the wire, so the
  // row does not depend on the host's byte order.
  const auto nanBits = std::bit_cast<std::uint32_t>(nan);
  const Case cases[] = {
      {"int cut short",
       {1, 2, 3},
       [](auto& r) {
         std::int32_t v;
         return r.ReadInt(v);
       },
       "shorter"},
      {"string longer than the block",
       {5, 0, 'a'},
       [](auto& r) {
         // Prefix 5 announces four bytes of text, but only one follows.
         vq::NetString s;
         return r.ReadString(s);
       },
       "shorter"},
      {"string length over the limit",
       {0x01, 0x80},
       [](auto& r) {
         // Prefix 0x8001 announces 32768 bytes, one more than the longest string allowed. The
         // block is also too short for that, so the expected reason requires the limit to be
         // checked before the remaining size.
         vq::NetString s;
         return r.ReadString(s);
       },
       "over the limit"},
      {"NaN float",
       {static_cast<std::uint8_t>(nanBits), static_cast<std::uint8_t>(nanBits >> 8),
        static_cast<std::uint8_t>(nanBits >> 16), static_cast<std::uint8_t>(nanBits >> 24)},
       [](auto& r) {
         float f;
         return r.ReadFloat(f);
       },
       "not finite"},
      {"infinite vec2 component",
       {0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x7F},
       [](auto& r) {
         // The first component is a valid 1.0f and the second is 0x7F800000, positive infinity, so
         // checking only the first would let this block through.
         glm::vec2 v;
         return r.ReadVec2(v);
       },
       "not finite"},
  };
  for (const Case& c : cases) {
    vq::NetReader r(c.bytes);
    EXPECT_FALSE(c.read(r)) << c.name;
    EXPECT_TRUE(r.failed()) << c.name;
    EXPECT_NE(std::string(r.error()).find(c.reason), std::string::npos) << c.name << ": " << r.error();
    std::uint8_t after = 0;
    EXPECT_FALSE(r.ReadUInt8(after)) << c.name << ": a failed reader stays failed";
  }
}

TEST(WireEncoding, AddressesAndUris) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    std::uint16_t port;
  };
  // The scheme and a trailing slash are optional, and an address without a port gets 7777. Port 0,
  // a port above 65535, trailing characters after the digits and a missing host are all refused.
  const Case cases[] = {
      {"127.0.0.1", true, "127.0.0.1", 7777},
      {"127.0.0.1:9000", true, "127.0.0.1", 9000},
      {"velquor://localhost:7001", true, "localhost", 7001},
      {"velquor://localhost/", true, "localhost", 7777},
      {"host:0", false, "", 0},
      {"host:70000", false, "", 0},
      {"host:12x", false, "", 0},
      {"", false, "", 0},
      {"velquor://", false, "", 0},
  };
  for (const Case& c : cases) {
    auto address = vq::ParseNetAddress(c.text);
    EXPECT_EQ(address.has_value(), c.valid) << c.text;
    // The check on the optional keeps a wrongly refused address from being dereferenced; the
    // expectation above has already recorded that failure.
    if (address && c.valid) {
      EXPECT_EQ(address->host, c.host) << c.text;
      EXPECT_EQ(address->port, c.port) << c.text;
    }
  }
  EXPECT_EQ(vq::MakeNetUri({"127.0.0.1", 7001}), "velquor://127.0.0.1:7001");
}

// ---- Behaviour blocks ---------------------------------------------------------------

class BehaviourBlocks : public ::testing::Test {
 public:
  BehaviourBlocks() : scope_(dev_) { dev_.log().SetEcho(false); }

  // Each call creates a new object, so behaviours made in one test start with their own default
  // values and a clean mask.
  template <class T>
  T& Make() {
    return dev_.CreateObject("object").AddComponent<T>();
  }
  static Bytes Serialized(const vq::NetworkBehaviour& b, bool initial, bool* wrote = nullptr) {
    vq::NetWriter w;
    const bool result = b.Serialize(w, initial);
    if (wrote) *wrote = result;
    return Bytes(w.bytes().begin(), w.bytes().end());
  }

  // The device is declared before its scope because members are built in declaration order and
  // destroyed in reverse: the scope needs a live device at both ends.
  vq::Device dev_;
  vq::Device::Scope scope_;
};

TEST_F(BehaviourBlocks, LayoutsOfTheEdgeCases) {
  using namespace vqtest;
  struct Case {
    const char* name;
    // The lambdas below spell out this reference return type, since a deduced one would drop the
    // reference and try to return the behaviour by value.
    std::function<const vq::NetworkBehaviour&(BehaviourBlocks&)> make;
    bool initial;
    Bytes expected;
    bool wrote;
  };
  const Case cases[] = {
      {"state delta 0b1010 carries enemies then killTime only",
       [](auto& t) -> const vq::NetworkBehaviour& {
         // Mask 0x0A has bits 1 and 3 set. After its eight bytes come enemies as 7 and killTime as
         // 2.0f (0x40000000); waves and instantKill were not set, so they take no space.
         auto& s = t.template Make<TestState>();
         s.enemies.Set(7);
         s.killTime.Set(2.0f);
         return s;
       },
       false,
       {0x0A, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0x40},
       true},
      {"zero mask is 8 bytes and nothing else",
       [](auto& t) -> const vq::NetworkBehaviour& { return t.template Make<TestState>(); },
       false,
       {0, 0, 0, 0, 0, 0, 0, 0},
       false},
      {"state initial block: every variable in bit order, no mask",
       [](auto& t) -> const vq::NetworkBehaviour& {
         // Four bytes of waves, four of enemies, one of instantKill and four of killTime make 13
         // bytes. Untouched variables are sent too, with their defaults.
         auto& s = t.template Make<TestState>();
         s.waves.Set(3);
         s.instantKill.Set(true);
         return s;
       },
       true,
       {3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
       true},
      {"shoot initial block is bool, int, vec2: 13 bytes",
       [](auto& t) -> const vq::NetworkBehaviour& {
         auto& s = t.template Make<TestShoot>();
         s.shoot.Set(true);
         s.weaponIndex.Set(2);
         s.syncInput.Set({1.0f, 0.0f});
         return s;
       },
       true,
       {1, 2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0},
       true},
      {"null string is 0, 0",
       [](auto& t) -> const vq::NetworkBehaviour& { return t.template Make<TestName>(); },
       true,
       {0, 0},
       true},
      {"empty string is 1, 0",
       [](auto& t) -> const vq::NetworkBehaviour& {
         auto& n = t.template Make<TestName>();
         n.playerName.Set(vq::NetString{""});
         return n;
       },
       true,
       {1, 0},
       true},
      {"a class without variables writes nothing (initial)",
       [](auto& t) -> const vq::NetworkBehaviour& { return t.template Make<TestSpawner>(); },
       true,
       {},
       false},
      {"a class without variables writes nothing (delta)",
       [](auto& t) -> const vq::NetworkBehaviour& { return t.template Make<TestSpawner>(); },
       false,
       {},
       false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected result, so a flag that is not written back fails the
    // check. The result tells whether state was sent, not whether bytes were: the zero mask row
    // writes eight bytes and still expects false.
    bool wrote = !c.wrote;
    EXPECT_EQ(Serialized(c.make(*this), c.initial, &wrote), c.expected) << c.name;
    EXPECT_EQ(wrote, c.wrote) << c.name;
  }
}

TEST_F(BehaviourBlocks, SetterKeepsEqualValuesOffTheMask) {
  auto& s = Make<vqtest::TestState>();
  // 0 and false are the values a new TestState already holds, so these calls change nothing.
  s.killTime.Set(0.0f);
  s.instantKill.Set(false);
  EXPECT_EQ(s.dirtyMask(), 0u);
  s.killTime.Set(-0.0f);  // equal to 0 under exact float comparison
  EXPECT_EQ(s.dirtyMask(), 0u);
  s.killTime.Set(0.5f);
  EXPECT_EQ(s.dirtyMask(), 0b1000u);

  auto& n = Make<vqtest::TestName>();
  n.playerName.Set(vq::NetString{});
  EXPECT_EQ(n.dirtyMask(), 0u);
  n.playerName.Set(vq::NetString{""});  // empty differs from null
  EXPECT_EQ(n.dirtyMask(), 1u);
}

TEST_F(BehaviourBlocks, BadDeltaChangesNothing) {
  struct Case {
    const char* name;
    Bytes block;
    const char* reason;
  };
  // The first three blocks carry a valid 9 for enemies before or beside the fault. Mask 0x12 sets
  // bits 1 and 4, and the variables end at bit 3. Code that stored values while still reading
  // would leave that 9 behind, so the whole block has to be checked before any of it is applied.
  const Case cases[] = {
      {"mask bit beyond the four variables", {0x12, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, "beyond"},
      {"mask says enemies and killTime, block holds only enemies", {0x0A, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0}, "shorter"},
      {"killTime is NaN", {0x0A, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0xC0, 0x7F}, "not finite"},
      {"mask cut short", {0x0A, 0, 0}, "shorter"},
  };
  for (const Case& c : cases) {
    // A new behaviour for each row keeps a value leaked by one bad block from affecting the next.
    auto& s = Make<vqtest::TestState>();
    vq::NetReader r(c.block);
    EXPECT_FALSE(s.Deserialize(r, false)) << c.name;
    EXPECT_NE(std::string(r.error()).find(c.reason), std::string::npos) << c.name << ": " << r.error();
    EXPECT_EQ(s.enemies.value(), 0) << c.name << ": nothing of a bad block is applied";
    EXPECT_EQ(s.killTime.value(), 0.0f) << c.name;
  }
}

TEST_F(BehaviourBlocks, OversizedStringIsNotStored) {
  auto& n = Make<vqtest::TestName>();
  // 40000 bytes is more than the 32767 a writer accepts. The setter turns the string away itself,
  // so the old null value stays and no dirty bit asks for a send that would fail.
  n.playerName.Set(vq::NetString{std::string(40000, 'x')});
  EXPECT_FALSE(n.playerName.value().has_value());
  EXPECT_EQ(n.dirtyMask(), 0u);
  EXPECT_TRUE(dev_.log().Contains(vq::LogLevel::Error, "too long to replicate"));
}

// Uses bits 0 and 2 and leaves out bit 1, so the table is not contiguous.
class GappedTable : public vq::NetworkBehaviour {
 public:
  std::string_view networkClassName() const override { return "TestGappedTable"; }
  vq::SyncVar<int> first{*this, 0, "first"};
  vq::SyncVar<int> third{*this, 2, "third"};
};

TEST_F(BehaviourBlocks, TableWithAGapIsReportedAndNeverSendsState) {
  auto& g = Make<GappedTable>();
  EXPECT_FALSE(g.layoutValid());
  EXPECT_TRUE(dev_.log().Contains(vq::LogLevel::Error, "\"third\" is declared with bit 2"));
  // Gives the behaviour a changed value to send, so the empty block below is due to the invalid
  // layout and not to a lack of changes.
  g.first.Set(5);
  bool wrote = true;
  EXPECT_TRUE(Serialized(g, true, &wrote).empty());
  EXPECT_FALSE(wrote);
}

}  // namespace
