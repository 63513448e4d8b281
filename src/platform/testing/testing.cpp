// Test backends of the platform layer, key scripts and scratch folders; linked
// by the tests, the tools and the benchmarks.
