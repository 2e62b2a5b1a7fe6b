#pragma once
// CaseName: the name generator of every parameterised test, so that each case has a readable
// name that stays the same from build to build (ctest -R selects by it, two runs compare by it).
//
//   INSTANTIATE_TEST_SUITE_P(Cases, MyTest, ::testing::Values(...), qf::test::CaseName{});
//
// A case struct names itself with a `name` (or `what`) member; a number is written out
// ("1000", "minus7", "2_5"). Characters googletest does not allow in a name become "_".

#include <cctype>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace qf::test {

struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    const P& p = info.param;
    if constexpr (requires { std::string(p.name); }) {
      return clean(std::string(p.name));
    } else if constexpr (requires { std::string(p.what); }) {
      return clean(std::string(p.what));
    } else {
      static_assert(std::is_arithmetic_v<P>, "give the case struct a `name` member");
      std::ostringstream text;
      text << (p < 0 ? -p : p);
      return (p < 0 ? "minus" : "") + clean(text.str());
    }
  }

  static std::string clean(const std::string& text) {
    std::string name;
    for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name.empty() ? "_" : name;
  }
};

}  // namespace qf::test
