#pragma once
// Counts calls of the global operator new in a test program that links the
// `velquor_counting_new` objects, so a test can show a steady path allocates nothing:
//
//   const long before = vqtest::AllocationCount();
//   ... the path ...
//   EXPECT_EQ(vqtest::AllocationCount() - before, 0);
//
// To find where unwanted allocations come from, wrap the path in an AllocationTrace
// and run the test with VELQUOR_ALLOC_TRACE=N: the first N allocations made while a
// trace is alive print their call stacks to stderr.
namespace vqtest {

long AllocationCount();

// While alive (and VELQUOR_ALLOC_TRACE is set), allocations print their call stacks.
class AllocationTrace {
 public:
  AllocationTrace();
  ~AllocationTrace();
  AllocationTrace(const AllocationTrace&) = delete;
  AllocationTrace& operator=(const AllocationTrace&) = delete;
};

}  // namespace vqtest
