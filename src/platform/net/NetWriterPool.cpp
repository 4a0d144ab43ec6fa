#include "platform/net/NetWriterPool.hpp"

namespace vq {

namespace {
constexpr std::size_t kMaxKeptCapacity = 1 << 20;
constexpr std::size_t kMaxIdle = 64;
}  // namespace

PooledWriter::~PooledWriter() {
  if (writer_) pool_->Return(std::move(writer_));
}

NetWriterPool& NetWriterPool::Local() {
  thread_local NetWriterPool pool;
  return pool;
}

PooledWriter NetWriterPool::Take() {
  if (idle_.empty()) {
    ++created_;
    return PooledWriter(*this, std::make_unique<NetWriter>());
  }
  auto writer = std::move(idle_.back());
  idle_.pop_back();
  return PooledWriter(*this, std::move(writer));
}

void NetWriterPool::Return(std::unique_ptr<NetWriter> writer) {
  writer->Clear();
  // A writer that once held a huge block gives its memory back instead of pinning it.
  if (writer->capacity() <= kMaxKeptCapacity && idle_.size() < kMaxIdle) idle_.push_back(std::move(writer));
}

}  // namespace vq
