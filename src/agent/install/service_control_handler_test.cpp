/*
 * Drives the service handler with a scripted channel in place of the Windows service manager. The
 * channel hands out queued requests and records the reports, whose whole sequence the tests
 * compare. The daemon bodies block on events instead of sleeping, and where the handler detaches
 * its thread, those events are held by a shared_ptr because the thread may outlive the test.
 */
#include "agent/install/service_control_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

namespace tarnview::agent {
namespace {

class FakeChannel : public ServiceChannel {
 public:
  explicit FakeChannel(std::deque<ServiceControlRequest> requests)
      : requests_(std::move(requests)) {}

  std::optional<ServiceControlRequest> nextRequest() override {
    // An empty queue ends the requests at once instead of waiting, which makes Execute return.
    if (requests_.empty()) return std::nullopt;
    ServiceControlRequest next = requests_.front();
    requests_.pop_front();
    return next;
  }
  void report(const ServiceStatusReport& status) override { reports.push_back(status); }

  // Needs no lock: Execute reports from the thread that called it, not from the daemon's.
  std::vector<ServiceStatusReport> reports;

 private:
  std::deque<ServiceControlRequest> requests_;
};

const ServiceStatusReport kStartPendingReport{kServiceStartPending, 0};
const ServiceStatusReport kRunningReport{kServiceRunning, kAcceptStopAndShutdown};
const ServiceStatusReport kStopPendingReport{kServiceStopPending, 0};

// A daemon that runs until it sees the stop signal, as the real loop does.
void daemonUntilStopped(const base::OneShotEvent& stop) { stop.wait(); }

TEST(ServiceControlHandlerTest, StopAndShutdownReportStopPendingAndEndTheDaemon) {
  for (std::uint32_t control : {kControlStop, kControlShutdown}) {
    SCOPED_TRACE(control);
    std::atomic<bool> daemonReturned = false;
    // Capturing locals by reference relies on the join: the body returns on the stop signal, so
    // Execute waits for the thread to end before it returns.
    handler service([&](const base::OneShotEvent& stop) {
      daemonUntilStopped(stop);
      daemonReturned = true;
    });
    FakeChannel channel({{control, kRunningReport}});
    const ServiceExit exit = service.Execute(channel);
    EXPECT_FALSE(exit.ServiceSpecific);
    EXPECT_EQ(exit.Code, 0u);
    EXPECT_TRUE(daemonReturned);
    EXPECT_EQ(channel.reports, (std::vector<ServiceStatusReport>{
                                   kStartPendingReport, kRunningReport, kStopPendingReport}));
  }
}

TEST(ServiceControlHandlerTest, InterrogateEchoesTheCurrentStatusAndOtherControlsAreIgnored) {
  const ServiceStatusReport current{kServiceRunning, kAcceptStopAndShutdown};
  constexpr std::uint32_t kPause = 2, kContinue = 3, kParamChange = 6;
  handler service(daemonUntilStopped);
  // Six requests add only two reports to the first two: the interrogate echoes its status, the
  // three unknown controls add none, and the stop reports pending and returns with the last
  // request still queued.
  FakeChannel channel({{kControlInterrogate, current},
                       {kPause, current},
                       {kContinue, current},
                       {kParamChange, current},
                       {kControlStop, current},
                       {kControlInterrogate, current}});  // after the stop: never taken
  service.Execute(channel);
  EXPECT_EQ(channel.reports,
            (std::vector<ServiceStatusReport>{kStartPendingReport, kRunningReport, current,
                                              kStopPendingReport}));
}

// Signals a test shares with a daemon thread that may outlive the handler's Execute.
struct HeldDaemon {
  base::OneShotEvent release;
  base::OneShotEvent finished;
  std::atomic<bool> stopWasSet = false;
};

TEST(ServiceControlHandlerTest, StopGivesUpOnADaemonThatDoesNotFinishWithinTwentySeconds) {
  auto held = std::make_shared<HeldDaemon>();
  std::chrono::nanoseconds waited{0};
  handler service([held](const base::OneShotEvent&) { held->release.wait(); },
                  [&](const base::OneShotEvent& done, std::chrono::nanoseconds limit) {
                    waited = limit;
                    // The daemon is still held by release, so done is not set and this returns
                    // false, sending Execute down the path that detaches the thread.
                    return done.isSet();  // the time is up at once
                  });
  FakeChannel channel({{kControlStop, kRunningReport}});
  const ServiceExit exit = service.Execute(channel);
  EXPECT_EQ(exit.Code, 0u);
  EXPECT_EQ(waited, std::chrono::seconds(20));
  EXPECT_EQ(channel.reports.back(), kStopPendingReport);
  // Lets the detached thread finish; its own copy of the pointer keeps the event alive until then.
  held->release.set();
}

TEST(ServiceControlHandlerTest, EndOfRequestsReturnsWithoutStopping) {
  auto held = std::make_shared<HeldDaemon>();
  handler service([held](const base::OneShotEvent& stop) {
    held->release.wait();
    held->stopWasSet = stop.isSet();
    held->finished.set();
  });
  FakeChannel channel({});
  const ServiceExit exit = service.Execute(channel);
  EXPECT_EQ(exit.Code, 0u);
  EXPECT_EQ(channel.reports,
            (std::vector<ServiceStatusReport>{kStartPendingReport, kRunningReport}));
  // Released only after Execute has returned, so the daemon looks at the stop signal when the
  // handler is done with it.
  held->release.set();
  // stopWasSet starts out false, so without this wait the check could pass before the daemon had
  // looked.
  held->finished.wait();
  EXPECT_FALSE(held->stopWasSet);
}

}  // namespace
}  // namespace tarnview::agent
