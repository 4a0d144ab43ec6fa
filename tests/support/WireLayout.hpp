#pragma once
// Checks of a networked class's layout as every device expects it on the wire: its
// replicated variables (bit order, names, encodings) and its declared calls (order,
// names, direction, argument encodings).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetworkBehaviour.hpp"

namespace vqtest {

using WireVariables = std::vector<std::pair<std::string, vq::WireType>>;

struct WireCall {
  std::string name;
  vq::RemoteCallKind kind;
  std::vector<vq::WireType> arguments;
};

inline void ExpectWireVariables(const vq::NetworkBehaviour& behaviour, const WireVariables& variables) {
  ASSERT_TRUE(behaviour.layoutValid());
  ASSERT_EQ(behaviour.syncVars().size(), variables.size());
  for (std::size_t i = 0; i < variables.size(); ++i) {
    EXPECT_EQ(behaviour.syncVars()[i]->bit(), static_cast<int>(i));
    EXPECT_EQ(behaviour.syncVars()[i]->name(), variables[i].first);
    EXPECT_EQ(behaviour.syncVars()[i]->type(), variables[i].second);
  }
}

inline void ExpectWireCalls(const vq::NetworkBehaviour& behaviour, const std::vector<WireCall>& calls) {
  ASSERT_EQ(behaviour.remoteCalls().size(), calls.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const vq::RemoteCallMember& call = *behaviour.remoteCalls()[i];
    SCOPED_TRACE(calls[i].name);
    EXPECT_EQ(call.name(), calls[i].name);
    EXPECT_EQ(call.kind(), calls[i].kind);
    const auto signature = call.signature();
    EXPECT_EQ(std::vector<vq::WireType>(signature.begin(), signature.end()), calls[i].arguments);
  }
}

}  // namespace vqtest
