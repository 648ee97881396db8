#include "core/IniDocument.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { TIniDocument d; EXPECT_FALSE(d.hasSection(QStringLiteral("x"))); }
