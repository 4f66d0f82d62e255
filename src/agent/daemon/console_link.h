#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json_value.h"
#include "transport/client.h"

namespace tarnview::agent {

// The console exchanges the daemon makes, so that tests can answer them without a network.
class ConsoleLink {
 public:
  virtual ~ConsoleLink() = default;
  virtual bool Enrolled() const = 0;
  // Empty until enrolled.
  virtual std::string DeviceID() const = 0;
  virtual base::Status Enroll(std::string_view token, const transport::Facts& facts) = 0;
  virtual base::Result<base::json::Value> Post(std::string_view path,
                                               const base::json::Value& body) = 0;
  virtual base::Result<transport::RulesDownload> FetchRules() = 0;
};

// The real console client behind the daemon's interface.
class ClientConsoleLink : public ConsoleLink {
 public:
  explicit ClientConsoleLink(transport::Client client) : client_(std::move(client)) {}

  bool Enrolled() const override { return client_.Enrolled(); }
  std::string DeviceID() const override {
    return client_.identity ? client_.identity->DeviceID : std::string();
  }
  base::Status Enroll(std::string_view token, const transport::Facts& facts) override {
    return client_.Enroll(token, facts);
  }
  base::Result<base::json::Value> Post(std::string_view path,
                                       const base::json::Value& body) override {
    return client_.Post(path, body);
  }
  base::Result<transport::RulesDownload> FetchRules() override { return client_.FetchRules(); }

 private:
  transport::Client client_;
};

}  // namespace tarnview::agent
