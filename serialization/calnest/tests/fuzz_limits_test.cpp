// The data-set model as the fuzz build compiles it (this program builds the
// model's sources with FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION, as
// fuzz/run.sh does): a tree declares few points without reading them, so
// that an input declaring the release cap is refused at once instead of
// costing a minute under the sanitizers.
#include <gtest/gtest.h>

#include <string>

#include "object.h"
#include "ostrel.h"

namespace calnest {
namespace {

// An object for `url` under `parent` (null: top level), created; the create
// result in *created.
Object* Make(const std::string& url, Object* parent, int* init, int* created) {
  DecodedUrl decoded;
  EXPECT_EQ(decodeurl(&decoded, url.c_str()), 0) << url;
  void* o = nullptr;
  *init = Init(&o, &decoded, parent);
  *created = -100;
  if (*init != 0) return nullptr;
  auto* object = static_cast<Object*>(o);
  *created = object->base.create(object, "s");
  return object;
}

TEST(FuzzBuildLimits, TreesDeclareAtMostAThousandPoints) {
  const struct Case {
    const char* name;
    std::vector<int> declared;  // numelements= of each DataPoints of one set, in turn
    int init;                   // result of making the last one
    int created;                // result of creating it
  } cases[] = {
      {"the cap in one declaration", {1024}, 0, 0},
      {"the release cap", {CALNEST_MAX_ELEMENTS}, CALNEST_E_VALUE, -100},
      {"one more than the cap", {1025}, CALNEST_E_VALUE, -100},
      {"the cap shared", {512, 512}, 0, 0},
      {"the cap passed in the sum", {1000, 25}, 0, CALNEST_E_VALUE},
  };
  for (const Case& c : cases) {
    int init = 0;
    int created = 0;
    Object* sets = Make("calnest://DataSets", nullptr, &init, &created);
    ASSERT_NE(sets, nullptr) << c.name;
    ASSERT_EQ(created, 0) << c.name;
    Object* set = Make("calnest://DataSet", sets, &init, &created);
    ASSERT_NE(set, nullptr) << c.name;
    ASSERT_EQ(created, 0) << c.name;
    std::vector<void*> made;
    for (int n : c.declared) {
      Object* points = Make("calnest://DataPoints/numelements=" + std::to_string(n), set, &init, &created);
      if (points != nullptr) made.push_back(points);
    }
    EXPECT_EQ(init, c.init) << c.name;
    EXPECT_EQ(created, c.created) << c.name;
    for (void* o : made) Close(&o);
    void* s = set;
    Close(&s);
    s = sets;
    Close(&s);
  }
}

}  // namespace
}  // namespace calnest
