// Test backends of the platform layer; linked by the test harness only.
