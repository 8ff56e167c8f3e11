#include <gtest/gtest.h>
TEST(Tabulo32LineReader, Placeholder) {}
