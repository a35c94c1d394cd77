/*
 * Checks the analytics event classes. The factory must map each id to its class, and only some ids
 * carry a picture. The common block writes its times as DateTime and always writes Metadata.
 * Picture events keep their JPEG and rectangle inside Metadata. The tests also cover which entries
 * a load needs, and how Assign and copying move the common fields and the metadata. Fill gives
 * every common field a non-default value.
 */
#include "server/results/analytics_events.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "core/serialization/record_serialization.h"
#include "core/tests/block_of.h"
#include "server/tests/block_layout.h"

namespace ostravix {
namespace {

void Fill(TAnalyticsEvent& event) {
  event.ID = 12;
  // The two times lie a quarter day apart, so a swapped or truncated time would show.
  event.StartTime = TDateTime(44043.5);
  event.EndTime = TDateTime(44043.75);
  event.ZoneName = "Zona 1";
  event.ObjectClass = "Person";
  event.Status = 4;
}

// Builds the expected metadata block: JPEGData then Rect, the rectangle as its record bytes.
TBytes Metadata(const TBytes& jpeg, const TRect& rect) {
  return BlockOf([&](TCommParams& p) {
    p.CreateBytesParam("JPEGData", jpeg);
    p.CreateBytesParam("Rect", SerializeRecord(rect));
  });
}

TEST(AnalyticsEvent, FactoryMakesTheClassOfEachIdAndNothingElse) {
  // Every id from 1 to 36 gives an event of that type with ID and Status 0. Only ids 11, 12, 13
  // and 36 are picture events.
  for (int id = 1; id <= 36; ++id) {
    auto event = CreateAnalyticsEventByType(id);
    ASSERT_NE(event, nullptr) << id;
    EXPECT_EQ(event->GetEventType(), id);
    EXPECT_EQ(event->ID, 0);
    EXPECT_EQ(event->Status, 0);
    const bool picture = id == 11 || id == 12 || id == 13 || id == 36;
    EXPECT_EQ(dynamic_cast<TAnalyticsPictureEvent*>(event.get()) != nullptr, picture) << id;
  }
  const auto classOf = [](int id) -> const std::type_info& {
    const auto event = CreateAnalyticsEventByType(id);
    return typeid(*event);
  };
  EXPECT_EQ(classOf(10), typeid(TAnalyticsEventCameraTampering));
  EXPECT_EQ(classOf(14), typeid(TAnalyticsEventTailgating));
  EXPECT_EQ(classOf(36), typeid(TAnalyticsEventFaceRecognition));
  EXPECT_EQ(classOf(13), typeid(TAnalyticsEventFaceDetection));
  // Ids outside 1 to 36 give null.
  for (int id : {0, 37, 129, -1}) EXPECT_EQ(CreateAnalyticsEventByType(id), nullptr) << id;

  // Class-level, without an instance.
  static_assert(TAnalyticsEventCameraTampering::EventType() == 10);
  static_assert(TAnalyticsEventFire::EventType() == 18);
  static_assert(TAnalyticsEventTailgating::EventType() == 14);
  static_assert(TAnalyticsEvent::EventType() == 0);
}

TEST(AnalyticsEvent, BlockLayoutWithTimesAsDateTimeAndMetadataAlwaysWritten) {
  TAnalyticsEventLoitering event;
  Fill(event);
  const TBytes bytes = event.Serialize();
  EXPECT_EQ(BlockLayout(bytes),
            "ID:Integer StartTime:DateTime EndTime:DateTime ZoneName:String ObjectClass:String Status:Integer "
            "Metadata:Bytes");
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  // An event without a picture still writes Metadata, as empty bytes.
  EXPECT_TRUE(block.ReadBytesParam("Metadata").empty());

  TAnalyticsEventLoitering back;
  ASSERT_TRUE(back.Deserialize(bytes));
  EXPECT_EQ(back.StartTime, TDateTime(44043.5));
  EXPECT_EQ(back.EndTime, TDateTime(44043.75));
  EXPECT_EQ(back.Serialize(), bytes);
}

TEST(AnalyticsEvent, PictureEventsCarryJPEGAndRectangleInTheirMetadata) {
  TAnalyticsEventFaceRecognition event;
  Fill(event);
  // Only the bytes' round trip matters here, not a decodable picture.
  event.FJPEGData = {0xFF, 0xD8, 0xFF, 0xD9};
  event.FRect = {5, 6, 7, 8};
  EXPECT_EQ(BlockLayout(event.GetMetadata()), "JPEGData:Bytes Rect:Bytes");
  EXPECT_EQ(event.GetMetadata(), Metadata(event.FJPEGData, event.FRect));

  auto back = CreateAnalyticsEventByType(event.GetEventType());
  ASSERT_TRUE(back->Deserialize(event.Serialize()));
  auto& picture = static_cast<TAnalyticsEventFaceRecognition&>(*back);
  EXPECT_EQ(picture.FJPEGData, event.FJPEGData);
  EXPECT_EQ(picture.FRect, event.FRect);
}

TEST(AnalyticsEvent, SetMetadataAlwaysReadsThePictureAndKeepsABadRectangle) {
  struct Case {
    const char* name;
    TBytes data;
    TBytes jpeg;
    TRect rect;
  };
  const TRect kept{1, 1, 2, 2};
  // JPEGData is read whenever the bytes parse as a block, and is emptied otherwise or when the
  // entry is missing. FRect changes only when Rect both exists and loads.
  const Case cases[] = {
      {"both", Metadata({1, 2}, {3, 4, 5, 6}), {1, 2}, {3, 4, 5, 6}},
      {"empty metadata", {}, {}, kept},
      {"no block", {0xFF, 0x00}, {}, kept},
      {"no Rect", BlockOf([](TCommParams& p) { p.CreateBytesParam("JPEGData", TBytes{7}); }), {7}, kept},
      {"bad Rect", BlockOf([](TCommParams& p) { p.CreateBytesParam("Rect", TBytes{7}); }), {}, kept},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnalyticsEventAbandonedObject event;
    // The pre-filled 9, 9, 9 shows that every case overwrites the picture, even with nothing.
    event.FJPEGData = {9, 9, 9};
    event.FRect = kept;
    event.SetMetadata(c.data);
    EXPECT_EQ(event.FJPEGData, c.jpeg);
    EXPECT_EQ(event.FRect, c.rect);
  }
}

TEST(AnalyticsEvent, LoadNeedsIdTimesAndStatus) {
  const auto without = [](std::string_view missing) {
    return BlockOf([&](TCommParams& p) {
      if (missing != "ID") p.CreateIntegerParam("ID", 3);
      if (missing != "StartTime") p.CreateDateTimeParam("StartTime", TDateTime(1));
      if (missing != "EndTime") p.CreateDateTimeParam("EndTime", TDateTime(2));
      if (missing != "ZoneName") p.CreateStringParam("ZoneName", "Z");
      if (missing != "ObjectClass") p.CreateStringParam("ObjectClass", "C");
      if (missing != "Status") p.CreateIntegerParam("Status", 1);
      if (missing != "Metadata") p.CreateBytesParam("Metadata", TBytes{});
    });
  };
  struct Case {
    const char* missing;
    bool loads;
  };
  // ID, StartTime, EndTime and Status are required; ZoneName, ObjectClass and Metadata are not.
  for (const Case& c : {Case{"", true}, Case{"ID", false}, Case{"StartTime", false}, Case{"EndTime", false},
                        Case{"Status", false}, Case{"ZoneName", true}, Case{"ObjectClass", true},
                        Case{"Metadata", true}}) {
    TAnalyticsEventPresence event;
    // ZoneName is set beforehand, so the missing-ZoneName case shows the load empties it rather
    // than keeping it.
    event.ZoneName = "old";
    EXPECT_EQ(event.Deserialize(without(c.missing)), c.loads) << c.missing;
    if (std::string_view(c.missing) == "ZoneName") {
      EXPECT_EQ(event.ZoneName, "");
    }
  }

  // Times travel as DateTime: a Double in their place does not load.
  TAnalyticsEventPresence event;
  EXPECT_FALSE(event.Deserialize(BlockOf([](TCommParams& p) {
    p.CreateIntegerParam("ID", 3);
    // StartTime as a Double instead of a DateTime makes the load fail.
    p.CreateDoubleParam("StartTime", 1);
    p.CreateDateTimeParam("EndTime", TDateTime(2));
    p.CreateIntegerParam("Status", 1);
  })));
  // Values read before the failing entry stay in the event.
  EXPECT_EQ(event.ID, 3);  // read before the failure
}

TEST(AnalyticsEvent, AssignCopiesTheCommonFieldsAndTheMetadataOnlyWhenAsked) {
  TAnalyticsEventFaceDetection face;
  Fill(face);
  face.FJPEGData = {1, 2, 3};
  face.FRect = {10, 20, 110, 140};

  TAnalyticsEventAbandonedObject kept;
  kept.FJPEGData = {9};
  kept.FRect = {1, 1, 2, 2};
  // With False, the common fields cross between classes while the target's own picture and
  // rectangle stay.
  kept.Assign(face, false);
  EXPECT_EQ(kept.ID, 12);
  EXPECT_EQ(kept.ZoneName, "Zona 1");
  EXPECT_EQ(kept.ObjectClass, "Person");
  EXPECT_EQ(kept.Status, 4);
  EXPECT_EQ(kept.EndTime, TDateTime(44043.75));
  EXPECT_EQ(kept.FJPEGData, TBytes{9});
  EXPECT_EQ(kept.FRect, (TRect{1, 1, 2, 2}));

  TAnalyticsEventAbandonedObject carried;
  // With True, the face event's picture and rectangle are carried over.
  carried.Assign(face, true);
  EXPECT_EQ(carried.FJPEGData, (TBytes{1, 2, 3}));
  EXPECT_EQ(carried.FRect, (TRect{10, 20, 110, 140}));

  // Create (Source) carries the metadata; a class without a picture takes none and gives
  // none.
  const TAnalyticsEventRemovedObject created(face);
  EXPECT_EQ(created.FJPEGData, (TBytes{1, 2, 3}));
  EXPECT_EQ(created.ID, 12);
  const TAnalyticsEventRemovedObject copied(created);
  EXPECT_EQ(copied.FRect, (TRect{10, 20, 110, 140}));
  TAnalyticsEventEnter plain(face);
  EXPECT_EQ(plain.Status, 4);
  // A class without a picture gives empty metadata, so the JPEG is emptied and the rectangle kept,
  // matching the empty-metadata case above.
  carried.Assign(plain, true);
  EXPECT_TRUE(carried.FJPEGData.empty());
  EXPECT_EQ(carried.FRect, (TRect{10, 20, 110, 140}));
}

TEST(AnalyticsEventList, OwnsItsEvents) {
  TAnalyticsEventList list;
  list.Add(CreateAnalyticsEventByType(1));
  list.Add(CreateAnalyticsEventByType(13));
  EXPECT_EQ(list.Count(), 2);
  // Deleting index 0 drops the type-1 event, and the type-13 event moves to index 0.
  list.Delete(0);
  EXPECT_EQ(list[0]->GetEventType(), 13);
}

}  // namespace
}  // namespace ostravix
