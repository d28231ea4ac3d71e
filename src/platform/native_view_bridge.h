#pragma once

#include <memory>
#include <string>
#include <vector>

namespace wf {

// An instance of a class of the app's native (Android) part.
class NativeObject {
  public:
    virtual ~NativeObject() = default;
    // Calls a method that takes texts and returns nothing.
    virtual void call(const std::string& method, const std::vector<std::string>& args) = 0;
};

class NativeViewBridge {
  public:
    virtual ~NativeViewBridge() = default;
    // Creates an instance with no constructor arguments, such as
    // "com.tarnwell.webview.KVTWebviewFragment"; empty when the class cannot be made.
    virtual std::unique_ptr<NativeObject> create(const std::string& className) = 0;
};

}  // namespace wf
