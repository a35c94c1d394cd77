/*
 * Checks how command classes declared with QRV_OBJECT turn into parameter blocks and back. The
 * fields named by QRV_F travel under their own names, a subclass's fields first and then its
 * ancestors', while a class that overrides SaveParams and LoadParams picks its own keys. GetParams
 * builds the block on its first call and hands back that same block afterwards, so later changes
 * to the fields never reach it. A subclass without its own QRV_OBJECT will neither save nor load,
 * and byte payloads are copied into the block on save but only viewed from it on load.
 */
#include "core/protocol/comm_command.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/tests/block_of.h"

namespace ostravix {
namespace {

// The enumeration travels as the text of its enumerator's name, so a Level of talAdmin is read
// back from the block as "talAdmin".
QRV_ENUM(TTestAuthLevel, uint8_t, talNone, talControl, talAdmin);

class TCommCommandTestLoginResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandTestLoginResponse, TCommCommandOK,
             QRV_F(Challenge),
             QRV_F(Level));
  using TCommCommandOK::TCommCommandOK;
  String Challenge;
  TTestAuthLevel Level = talNone;
};

// A class whose protocol gives explicit keys; counts its saves.
class TCommCommandTestExplicit : public TCommCommand {
  QRV_OBJECT(TCommCommandTestExplicit, TCommCommand,
             QRV_F(Value));
  int32_t Value = 0;
  // Mutable because SaveParams is const; the count shows how many times the block was actually
  // built.
  mutable int Saves = 0;

  bool SaveParams(TCommParams& params) const override {
    ++Saves;
    params.CreateIntegerParam("VAL", Value);
    return true;
  }
  bool LoadParams(TCommParams& params) override {
    // A block without "VAL" leaves Value at -1, as the empty block in BlockIsBuiltOnceAtFirstSend
    // shows.
    Value = params.ReadIntegerParam("VAL", true, -1);
    return true;
  }
};

class TCommCommandTestFrame : public TCommCommand {
  QRV_OBJECT(TCommCommandTestFrame, TCommCommand,
             QRV_F(Name),
             QRV_F(FrameData));
  String Name;
  TPayloadBytes FrameData;
};

// Forgot QRV_OBJECT: it must not travel as its ancestor with its own field lost.
class TCommCommandTestForgot : public TCommCommandTestLoginResponse {
public:
  // Declared without QRV_OBJECT, so no field list covers this class, and it refuses to save or
  // load even its inherited fields.
  String Lost;
};

TEST(CommCommand, NameIsTheRuntimeClassName) {
  const TCommCommandTestLoginResponse response;
  const TCommCommand& command = response;
  EXPECT_EQ(command.CommandName(), "TCommCommandTestLoginResponse");
  EXPECT_EQ(CommandNameOf<TCommCommandOK>(), "TCommCommandOK");
  EXPECT_EQ(TCommCommandClass::Of<TCommCommandTestLoginResponse>().CommandName(), "TCommCommandTestLoginResponse");
  // Create builds a fresh instance, whose CommandName is again the class's own name.
  EXPECT_EQ(TCommCommandClass::Of<TCommCommandOK>().Create()->CommandName(), "TCommCommandOK");
}

TEST(CommCommand, OKTravelsAsTheStringTrueOrFalse) {
  TCommCommandOK yes(true);
  EXPECT_EQ(yes.GetParams().Serialize(),
            BlockOf([](TCommParams& p) { p.CreateStringParam("OK", "True"); }));
  TCommCommandOK no;
  EXPECT_EQ(no.GetParams().ReadStringParam("OK"), "False");
}

TEST(CommCommand, SubclassFieldsTravelOwnFirstThenAncestors) {
  TCommCommandTestLoginResponse sent(true);
  sent.Challenge = "abc";
  sent.Level = talAdmin;
  TCommParams& params = sent.GetParams();
  EXPECT_EQ(ParamNames(params), (std::vector<std::string>{"Challenge", "Level", "OK"}));
  EXPECT_EQ(params.ReadStringParam("Level"), "talAdmin");

  TCommCommandTestLoginResponse received;
  ASSERT_TRUE(received.LoadParams(params));
  EXPECT_TRUE(received.OK);
  EXPECT_EQ(received.Challenge, "abc");
  EXPECT_EQ(received.Level, talAdmin);
}

TEST(CommCommand, BlockIsBuiltOnceAtFirstSend) {
  TCommCommandTestExplicit command;
  command.Value = 1;
  const TBytes first = command.GetParams().Serialize();
  command.Value = 2;  // too late: the command has been sent
  EXPECT_EQ(command.GetParams().Serialize(), first);
  // Three calls to GetParams but one SaveParams: the first call built the block and the later ones
  // reused it.
  EXPECT_EQ(command.Saves, 1);
  EXPECT_EQ(command.GetParams().ReadIntegerParam("VAL"), 1);

  TCommCommandTestExplicit loaded;
  TCommParams empty;
  EXPECT_TRUE(loaded.LoadParams(empty));
  EXPECT_EQ(loaded.Value, -1);
}

TEST(CommCommand, CommandWithoutFieldsSendsTheEmptyBlock) {
  TCommCommand bare;
  EXPECT_EQ(bare.GetParams().GetCount(), 0);
  // Even with no fields the block is five bytes, not zero.
  EXPECT_EQ(bare.GetParams().Serialize(), (TBytes{1, 0, 0, 0, 0}));
}

TEST(CommCommand, SubclassWithoutItsOwnFieldListRefusesToTravel) {
  TCommCommandTestForgot forgot;
  forgot.Challenge = "x";
  TCommParams params;
  EXPECT_FALSE(forgot.SaveParams(params));
  EXPECT_FALSE(forgot.LoadParams(params));
}

TEST(CommCommand, PayloadIsCopiedOnSaveAndViewedOnLoad) {
  TCommCommandTestFrame sent;
  sent.Name = "cam";
  sent.FrameData = TBytes{1, 2, 3, 4};
  EXPECT_EQ(FieldWireLayout<TCommCommandTestFrame>(), "Name:String FrameData:Bytes");
  TCommParams& params = sent.GetParams();
  // The stored bytes are not the sent command's bytes, so saving copied them into the block.
  const auto stored = params.ReadBytesView("FrameData");
  EXPECT_NE(stored.data(), sent.FrameData.data());

  TCommCommandTestFrame received;
  ASSERT_TRUE(received.LoadParams(params));
  // After loading, FrameData points into the block's own storage, so it is good only while params
  // still holds those bytes.
  EXPECT_TRUE(received.FrameData.IsView());
  EXPECT_EQ(received.FrameData.data(), stored.data());
  EXPECT_EQ(received.FrameData, sent.FrameData);

  // Own must come before ClearParams; FrameData then keeps its four bytes after the block is
  // emptied.
  received.FrameData.Own();
  params.ClearParams();
  EXPECT_FALSE(received.FrameData.IsView());
  EXPECT_EQ(received.FrameData, TPayloadBytes(TBytes{1, 2, 3, 4}));
}

}  // namespace
}  // namespace ostravix
