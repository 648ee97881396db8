#pragma once

#include <gtest/gtest.h>
#include <string>

// The readable name of a table case: its Name field.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.Name;
}
