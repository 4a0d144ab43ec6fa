// A declared call's name is written once (VQ_COMMAND, VQ_CLIENT_RPC): the member, the
// name on the wire and the handler come from it, and the compiler checks its form.
#include <gtest/gtest.h>

#include "platform/net/RemoteCalls.hpp"
#include "support/NetSampleBehaviours.hpp"

namespace {

using vq::IsCallName;
using vq::RemoteCallKind;

// The rule the declaration macros hold every name to; a name that breaks it does not
// compile.
static_assert(IsCallName("CmdSyncShoot", RemoteCallKind::Command));
static_assert(!IsCallName("Cmd2", RemoteCallKind::Command), "a capitalised word after the prefix");
static_assert(IsCallName("RpcEnemyState", RemoteCallKind::ClientRpc));
static_assert(!IsCallName("RpcEnemyState", RemoteCallKind::Command), "a command's name starts with Cmd");
static_assert(!IsCallName("CmdSyncShoot", RemoteCallKind::ClientRpc), "an RPC's name starts with Rpc");
static_assert(!IsCallName("Cmd", RemoteCallKind::Command));
static_assert(!IsCallName("Cmdsync", RemoteCallKind::Command));
static_assert(!IsCallName("CmdSync.Shoot", RemoteCallKind::Command));
static_assert(!IsCallName("", RemoteCallKind::ClientRpc));

TEST(DeclaredCallNames, TheMemberCarriesTheNameItWasDeclaredWith) {
  vqtest::TestShoot shoot;
  const auto& calls = shoot.remoteCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], &shoot.CmdSyncShoot);
  EXPECT_EQ(shoot.CmdSyncShoot.name(), "CmdSyncShoot");
  EXPECT_EQ(shoot.CmdSyncInput.name(), "CmdSyncInput");
  EXPECT_EQ(shoot.CmdMakeDamage.name(), "CmdMakeDamage");
  EXPECT_EQ(shoot.CmdMakeDamage.kind(), RemoteCallKind::Command);

  vqtest::TestEnemy enemy;
  EXPECT_EQ(enemy.RpcEnemyState.name(), "RpcEnemyState");
  EXPECT_EQ(enemy.RpcEnemyState.kind(), RemoteCallKind::ClientRpc);
}

}  // namespace
