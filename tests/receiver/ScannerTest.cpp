/*
 * Checks the state and error reporting that receivers share, with no device attached. A bare
 * Scanner shows the base behaviour, which stores what it is given, while FakeLink adds range
 * checks, a link whose accepted bytes a test can limit, and a list of reported errors. An error
 * code outlives the call that set it, so tests of failures use a new receiver for each case.
 */
#include "Scanner.h"
#include "FakeLink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int StartFrequency = 999949775;
constexpr int StartStep = 49975;

TEST(Scanner, EveryReceiverStartsWithTheSameState) {
    Scanner base;
    FakeLink ar8000;
    for (const Scanner* s :
         {static_cast<const Scanner*>(&base), static_cast<const Scanner*>(&ar8000)}) {
        EXPECT_EQ(s->GetFrequency(), StartFrequency);
        EXPECT_EQ(s->GetStep(), StartStep);
        EXPECT_EQ(s->GetFlags(), 0);
        EXPECT_FALSE(s->IsBusy());
        EXPECT_STREQ(s->ErrorText(), "Scanner is operating normally.");
    }
}

TEST(Scanner, BaseSettersStoreWithoutChecks) {
    Scanner s;
    EXPECT_TRUE(s.SetFrequency(5));
    EXPECT_EQ(s.GetFrequency(), 5);
    EXPECT_TRUE(s.SetStep(7));
    EXPECT_EQ(s.GetStep(), 7);
    EXPECT_TRUE(s.SetFrequencyText("145.5M"));
    EXPECT_EQ(s.GetFrequency(), 145500000);
    EXPECT_EQ(s.GetLevel(), -1);
    EXPECT_TRUE(s.Refresh());
}

// Modulation is the lowest hex digit of the flags and mode the next one, passed already in place:
// 0x2A5 becomes 0x2A3 with modulation 3, and 0x235 with mode 0x30.
TEST(Scanner, ModulationAndModeReplaceOnlyTheirField) {
    Scanner s;
    s.SetFlags(0x2A5);
    EXPECT_TRUE(s.SetModulation(3));
    EXPECT_EQ(s.GetFlags(), 0x2A3);
    s.SetFlags(0x2A5);
    EXPECT_TRUE(s.SetMode(0x30));
    EXPECT_EQ(s.GetFlags(), 0x235);
}

TEST(Scanner, FailureStoresTheCodeAndReportsItsMessage) {
    struct Case {
        bool (*op)(FakeLink&);
        int code;
        const char* text;
    };
    const Case cases[] = {
        {[](FakeLink& r) { return r.SetFrequency(5); }, ErrFrequency, "Bad frequency supplied."},
        {[](FakeLink& r) { return r.SetFrequencyText("abc"); }, ErrFrequency,
         "Bad frequency supplied."},
        {[](FakeLink& r) { return r.SetStep(2000000); }, ErrStep, "Bad frequency step supplied."},
        {[](FakeLink& r) { return r.Refresh(); }, ErrSend, "Error sending data to the scanner."},
    };
    for (const auto& c : cases) {
        FakeLink r;
        // With no byte accepted, Refresh fails to send; the bad values still give their own codes,
        // so they are refused before sending matters.
        r.AcceptBytes = 0;
        EXPECT_FALSE(c.op(r)) << c.text;
        EXPECT_EQ(r.GetError(), c.code);
        EXPECT_STREQ(r.ErrorText(), c.text);
        ASSERT_EQ(r.Errors.size(), 1u) << c.text;
        EXPECT_EQ(r.Errors[0].code, c.code);
        EXPECT_EQ(r.Errors[0].text, c.text);
    }
}

TEST(Scanner, SuccessKeepsTheLastError) {
    FakeLink r;
    r.SetFrequency(5);
    r.Start("DD RF0145500000 ST012500 AU0 MD1 AT0");
    EXPECT_EQ(r.GetFrequency(), 145500000);
    EXPECT_EQ(r.GetError(), ErrFrequency);
}

} // namespace
