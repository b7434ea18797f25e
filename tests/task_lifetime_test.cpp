// The "Change Preset" task runs later on the game thread: it must stay safe when
// its plugin is gone by then. Run under AddressSanitizer, a task that kept a bare
// pointer to the plugin object would be caught using freed memory here.

#include "support/page_fixture.h"

namespace {

using rotavo_test::PageTest;

class ChangePresetTask : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        host().setGarage({"Alpha", "Bravo", "Charlie"});
        load();
        // While the page is drawn its read of the garage is always queued: the
        // button's task is queued beside it.
        page().frame();
        host().runGameStep();
        ASSERT_EQ(host().queuedTasks(), 1u);
        click("Change Preset");
        ASSERT_EQ(host().queuedTasks(), 2u);
    }
};

TEST_F(ChangePresetTask, IsDroppedWhenThePluginUnloads)
{
    unloadPlugin();
    EXPECT_EQ(host().queuedTasks(), 0u);
    EXPECT_EQ(host().runGameStep(), 0u);
    EXPECT_EQ(host().equippedIndex(), 0);
    EXPECT_EQ(logCount("] ChangePreset"), 0);
}

TEST_F(ChangePresetTask, DoesNothingOnceItsObjectIsDestroyed)
{
    page_.reset();
    std::weak_ptr<Corvex::Plugin::CorvexPlugin> object = plugin().hostOwner();
    // The host lets go of the object while the module and its session stay.
    plugin().descriptor().destroyFn();
    plugin().hostOwner().reset();
    ASSERT_TRUE(object.expired());

    EXPECT_EQ(host().runGameStep(), 2u);
    EXPECT_EQ(host().equippedIndex(), 0);
    EXPECT_EQ(logCount("] ChangePreset"), 0);
}

TEST_F(ChangePresetTask, RunsWhileThePluginStays)
{
    EXPECT_EQ(host().runGameStep(), 2u);
    EXPECT_NE(host().equippedIndex(), 0);
    EXPECT_EQ(logCount("] ChangePreset"), 1);
}

} // namespace
