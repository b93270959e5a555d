#include "cli/CliRunner.h"

#include <exception>
#include <istream>
#include <ostream>

#include "engine/core/Files.h"
#include "engine/core/ProjectSettings.h"

namespace tv::cli {

// The game the runner drives. Grows with the game core: the hub, the session.
struct CliRunner::Game {};

CliRunner::CliRunner(Options options) : options_(std::move(options)) {
  if (!options_.user_data_dir.empty()) files::set_user_root(options_.user_data_dir);
  if (!options_.res_dir.empty()) files::set_res_root(options_.res_dir);
  project_settings::set_headless(true);
  register_ops();
}

CliRunner::~CliRunner() = default;

Value CliRunner::ok(Value result) {
  Value answer = Value::object();
  answer["ok"] = true;
  answer["result"] = std::move(result);
  return answer;
}

Value CliRunner::fail(const std::string& error) {
  Value answer = Value::object();
  answer["ok"] = false;
  answer["error"] = error;
  return answer;
}

void CliRunner::register_ops() {
  ops_["ping"] = [](const Value&) { return ok("pong"); };
  // Ops the game core cannot answer yet are known, so their refusal is clear.
  for (const char* op : {"new_game", "dispatch", "preview", "snapshot", "state", "to_save", "load_save", "save",
                         "load"}) {
    std::string name = op;
    ops_[name] = [name](const Value&) { return fail("op '" + name + "' is not available in this build yet"); };
  }
}

Value CliRunner::handle_request(const Value& request) {
  if (!request.is_object()) return fail("request must be a JSON object");
  const Value* op = find(request, "op");
  if (op == nullptr || !op->is_string()) return fail("request needs a string \"op\"");
  auto it = ops_.find(op->get<std::string>());
  if (it == ops_.end()) return fail("unknown op '" + op->get<std::string>() + "'");
  try {
    return it->second(request);
  } catch (const std::exception& e) {
    // A fault in the game must not end the runner; the answer says what broke.
    return fail(std::string("internal error: ") + e.what());
  }
}

std::string CliRunner::handle_line(const std::string& line) {
  if (line.size() > MAX_LINE_BYTES) return canonical_json(fail("request line too long"));
  auto parsed = parse_json(line);
  if (!parsed) return canonical_json(fail("malformed JSON"));
  return canonical_json(handle_request(*parsed));
}

int CliRunner::run(std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines ask nothing
    out << handle_line(line) << '\n';
    out.flush();
  }
  return 0;
}

}  // namespace tv::cli
