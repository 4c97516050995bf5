/*
 * Checks the protocol stack singleton. Add_Layer links layers ON_TOP, or ABOVE or BELOW an anchor,
 * and Top and Bottom follow the ends. Transmitted packets enter at the top and go down; received
 * ones enter at the bottom and go up. Recording layers write each pass to a shared journal, and
 * Chain walks the links both ways to check them. Misuse, such as sending through an empty stack or
 * giving a wrong anchor, exits with code 1.
 */
#include "n2/protocol_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A layer that records where packets pass through it.
class TRecordingLayer : public IProtocolLayer {
public:
    // The journal is held by reference; the fixture declares it before the layers, so it outlives
    // them.
    TRecordingLayer(std::string name, std::vector<std::string>& journal) : m_Name(std::move(name)), m_Journal(journal) {}

    // Forwards down while a lower layer exists, so the bottom layer ends the walk.
    void Transmit(TTxPacket& packet) override {
        m_Journal.push_back(m_Name + " down");
        if (Get_Lower_Layer() != nullptr)
            Get_Lower_Layer()->Transmit(packet);
    }
    void Handle_Receive(TRxPacket& packet) override {
        m_Journal.push_back(m_Name + " up");
        if (Get_Upper_Layer() != nullptr)
            Get_Upper_Layer()->Handle_Receive(packet);
    }

private:
    std::string m_Name;
    std::vector<std::string>& m_Journal;
};

class ProtocolStackTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    // Destroy gives the next test an empty stack with no links to this test's layers.
    void TearDown() override { TProtocolStack::Destroy(); }

    // Names of the layers from bottom to top, following the upper links,
    // checked against the lower links on the way back.
    std::vector<std::string> Chain() {
        // Walks up from Bottom, then requires the last layer to be Top and each layer's lower link
        // to point to the layer before it, with null for the first.
        std::vector<std::string> upwards;
        std::vector<IProtocolLayer*> layers;
        for (IProtocolLayer* layer = m_Stack->Bottom(); layer != nullptr; layer = layer->Get_Upper_Layer())
            layers.push_back(layer);
        EXPECT_EQ(layers.back(), m_Stack->Top());
        for (size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(layers[i]->Get_Lower_Layer(), i == 0 ? nullptr : layers[i - 1]);
            upwards.push_back(NameOf(layers[i]));
        }
        return upwards;
    }

    // Gives A to D for the fixture's four layers and "?" for any other pointer.
    std::string NameOf(IProtocolLayer* layer) {
        for (auto* candidate : {&a, &b, &c, &d})
            if (candidate == layer)
                return std::string(1, static_cast<char>('A' + (candidate - &a)));
        return "?";
    }

    std::vector<std::string> journal;
    TRecordingLayer a{"A", journal}, b{"B", journal}, c{"C", journal}, d{"D", journal};
    // Taken when the fixture is built, so a test that destroys the stack must fetch it again.
    TProtocolStack* m_Stack = TProtocolStack::GetInstance();
};

// The same pointer comes back until Destroy. A second Destroy must not fail, and the new instance
// starts empty.
TEST_F(ProtocolStackTest, IsOneInstanceUntilDestroyed) {
    EXPECT_EQ(TProtocolStack::GetInstance(), m_Stack);
    TProtocolStack::Destroy();
    TProtocolStack::Destroy();  // safe twice
    m_Stack = TProtocolStack::GetInstance();
    EXPECT_EQ(m_Stack->Top(), nullptr);
}

TEST_F(ProtocolStackTest, AddLayerLinksEveryPlacement) {
    // Trace: a stands alone; b on top gives A B; c below b gives A C B; d above a gives A D C B.
    EXPECT_EQ(m_Stack->Add_Layer(&a, TProtocolStack::BELOW, nullptr), &a);  // empty: placement ignored
    m_Stack->Add_Layer(&b, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(&c, TProtocolStack::BELOW, &b);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"A", "C", "B"}));
    m_Stack->Add_Layer(&d, TProtocolStack::ABOVE, &a);
    EXPECT_EQ(Chain(), (std::vector<std::string>{"A", "D", "C", "B"}));
}

TEST_F(ProtocolStackTest, AddingAtTheEndsMovesTopAndBottom) {
    m_Stack->Add_Layer(&a, TProtocolStack::ON_TOP, nullptr);
    // Adding b above a, the top, makes b the new Top, and adding c below a, the bottom, makes c
    // the new Bottom, giving C A B.
    m_Stack->Add_Layer(&b, TProtocolStack::ABOVE, &a);  // above the top: new top
    m_Stack->Add_Layer(&c, TProtocolStack::BELOW, &a);  // below the bottom: new bottom
    EXPECT_EQ(Chain(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(m_Stack->Top(), &b);
    EXPECT_EQ(m_Stack->Bottom(), &c);
}

TEST_F(ProtocolStackTest, PacketsEnterAtTopAndBottom) {
    m_Stack->Add_Layer(&a, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(&b, TProtocolStack::ON_TOP, nullptr);
    TTxPacket request(0xA020, kEtherTypeVendorMme);
    TRxPacket confirmation;
    m_Stack->Handle_Transmit(request);
    m_Stack->Handle_Receive(confirmation);
    // b was added above a, so a send runs B then A, and a receive runs A then B.
    EXPECT_EQ(journal, (std::vector<std::string>{"B down", "A down", "A up", "B up"}));
}

TEST_F(ProtocolStackTest, MisuseEndsTheProcess) {
    const auto exitsWithOne = ::testing::ExitedWithCode(1);
    TTxPacket request(0xA020, kEtherTypeVendorMme);
    TRxPacket confirmation;
    // With no layers, sending and receiving exit, and so does an anchor given for ON_TOP, while an
    // empty stack accepts BELOW with no anchor.
    EXPECT_EXIT(m_Stack->Handle_Transmit(request), exitsWithOne, "");
    EXPECT_EXIT(m_Stack->Handle_Receive(confirmation), exitsWithOne, "");
    EXPECT_EXIT(m_Stack->Add_Layer(&a, TProtocolStack::ON_TOP, &b), exitsWithOne, "");  // empty stack

    m_Stack->Add_Layer(&a, TProtocolStack::ON_TOP, nullptr);
    // With one layer, ON_TOP must have no anchor, ABOVE and BELOW need one, and an unknown
    // placement value exits.
    EXPECT_EXIT(m_Stack->Add_Layer(&b, TProtocolStack::ON_TOP, &a), exitsWithOne, "");
    EXPECT_EXIT(m_Stack->Add_Layer(&b, TProtocolStack::ABOVE, nullptr), exitsWithOne, "");
    EXPECT_EXIT(m_Stack->Add_Layer(&b, TProtocolStack::BELOW, nullptr), exitsWithOne, "");
    EXPECT_EXIT(m_Stack->Add_Layer(&b, static_cast<TProtocolStack::Placement>(3), &a), exitsWithOne, "");
}

}  // namespace
