// The addresses LAN discovery reads and the senders a host may answer. The private
// and public addresses in the table are only parsed and classified: nothing is sent
// to them (the socket test below uses loopback).
#include <gtest/gtest.h>

#include "platform/net/UdpSocket.hpp"

namespace vq {
namespace {

TEST(UdpAddress, OnlyDottedQuadsParseAndOnlyLoopbackPrivateAndLinkLocalSendersAreLocal) {
  struct Case {
    const char* text;
    bool parses;
    bool local;
  };
  const Case cases[] = {
      {"127.0.0.1", true, true},        {"127.255.255.255", true, true},
      {"10.1.2.3", true, true},         {"172.16.0.1", true, true},
      {"172.31.255.254", true, true},   {"172.15.255.255", true, false},
      {"172.32.0.1", true, false},      {"192.168.0.7", true, true},
      {"192.169.0.7", true, false},     {"169.254.10.20", true, true},
      {"169.253.1.1", true, false},     {"1.1.1.1", true, false},
      {"255.255.255.255", true, false}, {"8.8.8.8", true, false},
      {"256.1.1.1", false, false},      {"1.2.3", false, false},
      {"1.2.3.4.5", false, false},      {"1.2.3.4 ", false, false},
      {"localhost", false, false},      {"", false, false},
      {"1..2.3", false, false},         {"0001.2.3.4", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = ParseIpv4(c.text);
    ASSERT_EQ(address.has_value(), c.parses);
    if (!address) continue;
    EXPECT_EQ(IsLocalNetworkAddress(*address), c.local);
    EXPECT_EQ((UdpEndpoint{*address, 1}.AddressText()), c.text);
  }
}

TEST(UdpSocket, ADatagramSentToLoopbackArrivesWithItsSenderAndAnOverLongOneShowsItsFullSize) {
  UdpSocket a, b;
  std::string error;
  ASSERT_TRUE(a.Open(0, false, error)) << error;
  ASSERT_TRUE(b.Open(0, false, error)) << error;
  const UdpEndpoint toB{0x7F000001u, b.localPort()};
  const std::vector<std::uint8_t> small{1, 2, 3}, big(100, 7);
  ASSERT_TRUE(a.SendTo(toB, small, error)) << error;
  ASSERT_TRUE(a.SendTo(toB, big, error)) << error;
  std::vector<std::uint8_t> buffer(16);
  UdpEndpoint from;
  std::optional<std::size_t> size;
  for (int i = 0; i < 1000 && !size; ++i) size = b.Receive(buffer, from);
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(from, (UdpEndpoint{0x7F000001u, a.localPort()}));
  size.reset();
  for (int i = 0; i < 1000 && !size; ++i) size = b.Receive(buffer, from);
  EXPECT_EQ(size, 100u);  // cut to the buffer, but its size tells
  EXPECT_FALSE(b.Receive(buffer, from));
}

}  // namespace
}  // namespace vq
