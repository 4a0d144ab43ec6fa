#pragma once
// Counts calls of the global operator new in a test program that links the
// `velquor_counting_new` objects, so a test can show a steady path allocates nothing:
//
//   const long before = vq::testing::AllocationCount();
//   ... the path ...
//   EXPECT_EQ(vq::testing::AllocationCount() - before, 0);
namespace vq::testing {

long AllocationCount();

}  // namespace vq::testing
