#include "server/Form.h"

#include <gtest/gtest.h>

namespace kestrune::server {
namespace {

TEST(Form, DecodesFieldsAndRefusesMalformedBodiesWhole) {
  struct Case {
    std::string body;
    bool valid;
    const char* name;   // a field to look up when valid
    const char* value;  // its expected value
  };
  const std::vector<Case> cases = {
      {"", true, "myid", nullptr},
      {"myid=42", true, "myid", "42"},
      {"myid=42&username=Ro+bot", true, "username", "Ro bot"},
      {"sendemail=a%40b.com", true, "sendemail", "a@b.com"},
      {"sendemail=A%2Bb%2fc", true, "sendemail", "A+b/c"},
      {"username=", true, "username", ""},
      {"x=a=b", true, "x", "a=b"},
      {"myid", false, nullptr, nullptr},
      {"=1", false, nullptr, nullptr},
      {"myid=1&", false, nullptr, nullptr},
      {"&myid=1", false, nullptr, nullptr},
      {"myid=%4", false, nullptr, nullptr},
      {"myid=%", false, nullptr, nullptr},
      {"myid=%g1", false, nullptr, nullptr},
      {"myid=1%00", false, nullptr, nullptr},
      {"myid=1&myid=2", false, nullptr, nullptr},
      {"my%69d=1&myid=2", false, nullptr, nullptr},  // the same name, differently encoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto form = Form::parse(c.body, FormLimits{});
    ASSERT_EQ(form.has_value(), c.valid);
    if (!form || !c.name) continue;
    auto value = form->get(c.name);
    if (c.value) {
      ASSERT_TRUE(value);
      EXPECT_EQ(*value, c.value);
    } else {
      EXPECT_FALSE(value);
    }
  }
}

TEST(Form, LimitsAreEnforcedAtTheirEdges) {
  FormLimits limits;
  limits.maxBodyBytes = 64;
  limits.maxFields = 2;
  limits.maxNameBytes = 4;
  limits.maxValueBytes = 5;
  EXPECT_TRUE(Form::parse("abcd=12345&b=1", limits));
  EXPECT_FALSE(Form::parse("abcde=1", limits));        // name one byte too long
  EXPECT_FALSE(Form::parse("a=123456", limits));       // value one byte too long
  EXPECT_TRUE(Form::parse("a=%31%32%33%34%35", limits));  // limits count decoded bytes
  EXPECT_FALSE(Form::parse("a=1&b=2&c=3", limits));    // one field too many
  limits.maxValueBytes = 100;
  EXPECT_TRUE(Form::parse("a=" + std::string(62, '1'), limits));   // body of 64 bytes
  EXPECT_FALSE(Form::parse("a=" + std::string(63, '1'), limits));  // body of 65 bytes
}

}  // namespace
}  // namespace kestrune::server
