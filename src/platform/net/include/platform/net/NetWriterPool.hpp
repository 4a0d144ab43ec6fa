#pragma once
// Reusable writers for command and RPC argument blocks and outgoing messages. A
// writer taken from the pool goes back to it (emptied, its memory kept) when the
// handle ends, so sending every frame allocates nothing once the pool is warm.
#include <memory>
#include <vector>

#include "platform/net/NetWriter.hpp"

namespace vq {

class NetWriterPool;

class PooledWriter {
 public:
  PooledWriter(NetWriterPool& pool, std::unique_ptr<NetWriter> writer) : pool_(&pool), writer_(std::move(writer)) {}
  PooledWriter(PooledWriter&& other) noexcept = default;
  PooledWriter& operator=(PooledWriter&&) = delete;
  PooledWriter(const PooledWriter&) = delete;
  ~PooledWriter();

  NetWriter& operator*() const { return *writer_; }
  NetWriter* operator->() const { return writer_.get(); }

 private:
  NetWriterPool* pool_;
  std::unique_ptr<NetWriter> writer_;
};

class NetWriterPool {
 public:
  // The calling thread's pool (all game code runs on the main thread).
  static NetWriterPool& Local();

  PooledWriter Take();
  void Return(std::unique_ptr<NetWriter> writer);
  // Writers made so far; stays flat in steady state.
  std::size_t createdCount() const { return created_; }

 private:
  std::vector<std::unique_ptr<NetWriter>> idle_;
  std::size_t created_ = 0;
};

}  // namespace vq
