/*
 * Tests the serializable object base. A descendant writes its own parameters in SaveParams and
 * reads them in LoadParams, and Serialize and Deserialize wrap these in one parameter block. The
 * base's own SaveParams and LoadParams return false. Deserialize turns bytes that do not parse, or
 * an exception thrown by LoadParams, into false.
 */
#include "core/serialization/serializable_object.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ostravix {
namespace {

// Writes its own keys, as the analytics results do.
class TTestCounter : public TSerializableObject {
public:
  int32_t ID = 0;
  String Name;
  bool ThrowOnLoad = false;

  bool SaveParams(TCommParams& params) const override {
    params.CreateIntegerParam("ID", ID);
    params.CreateStringParam("NAM", Name);
    return true;
  }
  // ID is read without the flag that NAM passes, so it is required, and the test below relies on
  // its absence making Deserialize return false.
  bool LoadParams(TCommParams& params) override {
    if (ThrowOnLoad) throw std::runtime_error("fault");
    ID = params.ReadIntegerParam("ID");
    Name = params.ReadStringParam("NAM", true);
    return true;
  }
};

TEST(SerializableObject, BaseWritesAnEmptyBlockAndLoadsNothing) {
  TSerializableObject base;
  TCommParams params;
  EXPECT_FALSE(base.SaveParams(params));
  EXPECT_FALSE(base.LoadParams(params));
  EXPECT_EQ(base.Serialize(), (TBytes{1, 0, 0, 0, 0}));
  EXPECT_FALSE(base.Deserialize(base.Serialize()));
}

TEST(SerializableObject, DescendantTravelsAsItsOwnBlock) {
  TTestCounter sent;
  sent.ID = 4;
  sent.Name = "door";
  TTestCounter received;
  ASSERT_TRUE(received.Deserialize(sent.Serialize()));
  EXPECT_EQ(received.ID, 4);
  EXPECT_EQ(received.Name, "door");

  // Bytes that do not parse load like an empty block: here "ID" is required.
  EXPECT_FALSE(received.Deserialize(TBytes{9, 9, 9}));
}

TEST(SerializableObject, AnExceptionInALoadBecomesFalse) {
  TTestCounter object;
  object.ThrowOnLoad = true;
  EXPECT_FALSE(object.Deserialize(TTestCounter().Serialize()));
}

}  // namespace
}  // namespace ostravix
