// The test targets' precompiled headers: the common ones and the test framework.
#include "pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
