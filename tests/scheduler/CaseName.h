#pragma once

#include <gtest/gtest.h>
#include <string>

// The readable name of a table case: its "name" field.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    return param.param.name;
}
