#include "ui/gameplay/quest/QuestObjectiveCache.h"

#include <algorithm>
#include <string>

#include "ui/gameplay/core/ModuleKit.h"
#include "ui/gameplay/quest/QuestObjectiveEvaluator.h"
#include "ui/gameplay/time/TimeProgressionSystem.h"

namespace tv {

namespace {

bool is_clock(const std::string& section) {
  return section == "calendar_clock" || section == "day" || section == "hours_passed" ||
         section == "day_phase";
}

}  // namespace

QuestObjectiveCache::QuestObjectiveCache(const SectionRevisionReader& revisions, const Value& live_state)
    : _revisions(revisions), _live(&live_state) {
  // What the rebuild reads beyond the objectives to pick its quests: the
  // section itself, the mainline's quest, the completion flags and activation
  // gates (the dew a waiting crop's call to action looks at among them).
  for (const char* s : {"quest_state", "mainline_flow", "story_flags", "xinhuo", "ventures"})
    _section_inputs.push_back(_revisions.section_id(s));
  _log_input.push_back(_revisions.section_id("action_log"));
  _stored_input.push_back(_revisions.section_id("quest_state"));
}

int64_t QuestObjectiveCache::today() const { return TimeProgressionSystem::absolute_day_from_state(*_live); }

QuestObjectiveCache::Entry& QuestObjectiveCache::entry(size_t index, const Value& quest) {
  if (index >= _entries.size()) _entries.resize(index + 1);
  Entry& e = _entries[index];
  if (!e.made) {
    for (const Value& o : array_ref(quest, "objectives")) {
      Entry::Step step;
      for (const std::string& s : QuestObjectiveEvaluator::sections_read(o)) {
        if (s == "*") {
          e.any = true;
        } else if (is_clock(s)) {
          step.reads_day = true;
        } else {
          step.inputs.push_back(_revisions.section_id(s));
        }
      }
      e.reads_day = e.reads_day || step.reads_day;
      e.inputs.insert(e.inputs.end(), step.inputs.begin(), step.inputs.end());
      e.steps.push_back(std::move(step));
      const Value* match = tv::find(o, "state_match");
      e.matches_state = e.matches_state || (match != nullptr && !match->is_null() && !match->empty());
    }
    // An evaluation reads a step's predecessor from this pass when it came
    // first and from the stored states otherwise: only where every step
    // follows one before it (and no id repeats) does evaluating the states it
    // gave over again give them back.
    const Value& objectives = array_ref(quest, "objectives");
    std::vector<std::string> ids;
    e.fixed = true;
    for (size_t i = 0; i < objectives.size() && e.fixed; ++i) {
      const std::string id = QuestObjectiveEvaluator::objective_id(objectives[i], i);
      const std::string after = get_string(objectives[i], "after_objective");
      e.fixed = objectives[i].is_object() && std::find(ids.begin(), ids.end(), id) == ids.end() &&
                (after.empty() || std::find(ids.begin(), ids.end(), after) != ids.end());
      ids.push_back(id);
      e.steps[i].id = id;
      e.steps[i].after = after;
    }
    if (!e.fixed) e.steps.clear();
    e.made = true;
  }
  return e;
}

const Value* QuestObjectiveCache::find(size_t index, const Value& quest, bool completed, const Value& stored,
                                       const Value* state, const QuestObjectiveEvaluator* evaluator) {
  Entry& e = entry(index, quest);
  if (e.built == 0 || e.completed != completed) return nullptr;
  // The live section's own member, seen equal to the kept one and the section
  // not written since, is that one still: no need to walk it again.
  const bool seen =
      e.seen_at > 0 && e.seen_in == &stored && !_revisions.changed_since(_stored_input, e.seen_at);
  bool equal = seen;
  if (_revisions.changed_since(e.read, e.built) || (e.read_day && e.day != today())) {
    if (evaluator == nullptr || state == nullptr || !serves(*state) ||
        !steps_hold(e, quest, stored, seen, *state, *evaluator))
      return nullptr;
    equal = true;  // steps_hold serves only the stored states it was evaluated from
    // Every step it evaluated gives what it gave: the walk is the same.
    e.built = _revisions.now();
    if (e.read_day) e.day = today();
  }
  if (!equal && !identical_values(e.stored, stored)) {
    // The states it gave, stored since (a section written after the day):
    // evaluated from them it gives them back.
    if (!e.fixed || !identical_values(e.states, stored)) return nullptr;
    e.stored = e.states;
    e.as_stored = 1;
  }
  if (!seen) {
    e.seen_in = in_live_states(stored) ? &stored : nullptr;
    e.seen_at = e.seen_in != nullptr ? _revisions.now() : 0;
  }
  ++_served;
  return &e.states;
}

bool QuestObjectiveCache::in_live_states(const Value& stored) {
  // Found again at every ask: a write elsewhere in the state may move the
  // section's members without writing the section, so a place kept from an
  // earlier ask may be gone.
  const Value* section = tv::find(*_live, "quest_state");
  const Value* states = section != nullptr ? tv::find(*section, "objective_states") : nullptr;
  if (states == nullptr || !states->is_object()) return false;
  const auto& members = states->get_ref<const Value::object_t&>();
  if (members.empty()) return false;
  const std::less<const void*> before;
  const void* at = &stored;
  return !before(at, &members.front().second) && !before(&members.back().second, at);
}

void QuestObjectiveCache::keep(size_t index, bool completed, const Value& stored, const Value& states) {
  Entry& e = _entries.at(index);
  if (e.any) return;
  // What this evaluation read, as rebuild_states walks the steps: a completed
  // quest reads nothing, a step done as stored is not evaluated, nor one whose
  // earlier step is not done (in order, the earlier step's state is the one
  // this evaluation gave). Steps out of order are taken to read everything.
  e.read.clear();
  e.read_day = false;
  if (e.steps.empty()) {
    e.read = e.inputs;
    e.read_day = e.reads_day;
  } else if (!completed) {
    for (const Entry::Step& step : e.steps) {
      if (QuestObjectiveEvaluator::step_done(stored, step.id)) continue;
      if (!step.after.empty() && !QuestObjectiveEvaluator::step_done(states, step.after)) continue;
      e.read.insert(e.read.end(), step.inputs.begin(), step.inputs.end());
      e.read_day = e.read_day || step.reads_day;
    }
  }
  e.built = _revisions.now();
  e.day = e.read_day ? today() : 0;
  e.completed = completed;
  // Evaluated again after a write elsewhere, a quest mostly gives what it gave:
  // what is kept already stays, rather than being freed for its equal.
  const bool same_stored = identical_values(e.stored, stored);
  const bool same_states = identical_values(e.states, states);
  if (same_stored && same_states && e.as_stored >= 0) return;
  e.as_stored = -1;  // compared when first asked
  if (!same_stored) {
    e.stored = stored;
    e.seen_at = 0;
  }
  if (!same_states) e.states = states;
}

bool QuestObjectiveCache::steps_hold(const Entry& e, const Value& quest, const Value& stored, bool seen,
                                     const Value& state, const QuestObjectiveEvaluator& evaluator) const {
  // Only from the stored states the kept ones were evaluated from, the steps
  // in order: the steps evaluated are then the same ones while each gives
  // what it gave, and they alone read the state.
  if (e.steps.empty() || !(seen || identical_values(e.stored, stored))) return false;
  const Value& objectives = array_ref(quest, "objectives");
  for (size_t i = 0; i < e.steps.size(); ++i) {
    const Entry::Step& step = e.steps[i];
    if (QuestObjectiveEvaluator::step_done(stored, step.id)) continue;
    const Value* before =
        step.after.empty() ? nullptr : QuestObjectiveEvaluator::state_in(e.states, step.after);
    if (!step.after.empty() && !QuestObjectiveEvaluator::step_done(e.states, step.after)) continue;
    const bool met = evaluator.step_met(state, objectives[i], step.after, before,
                                        QuestObjectiveEvaluator::state_in(stored, step.id));
    if (met != QuestObjectiveEvaluator::step_done(e.states, step.id)) return false;
  }
  return true;
}

bool QuestObjectiveCache::kept_as_stored(size_t index) {
  if (index >= _entries.size() || _entries[index].built == 0) return false;
  Entry& e = _entries[index];
  if (e.as_stored < 0) e.as_stored = identical_values(e.states, e.stored) ? 1 : 0;
  return e.as_stored == 1;
}

void QuestObjectiveCache::section_rebuilt(const std::vector<std::string>& shown,
                                          const std::vector<int64_t>& day_marks, const Value& section,
                                          const Value& picks, const Value& chosen) {
  _section_built = _revisions.now();
  _section_by_value = false;
  _section_day = today();  // expiry and min_day
  _section_shown_inputs.clear();
  for (const std::string& s : shown) _section_shown_inputs.push_back(_revisions.section_id(s));
  _section_day_marks = day_marks;
  // Seen through by value only while no shown quest reads beyond the picks:
  // otherwise no copy is kept (the last one stays where it lies, for the
  // next section written to go over), the live section, which this rebuild
  // gave back, standing for it while unwritten. Mostly rebuilt as it was:
  // what is kept stays, rather than being freed for its equal.
  _section_stored_at = 0;
  _live_built_at = _revisions.now();
  _section_kept = shown.empty();
  _section_live = !_section_kept;
  if (_section_live) {
    _section_stored_at = _revisions.now();
    if (!identical_values(_section_picks, picks)) _section_picks = picks;
    return;
  }
  if (!identical_values(_section, section)) kit::assign_over(_section, section);
  if (!identical_values(_section_picks, picks)) _section_picks = picks;
  if (!identical_values(_section_chosen, chosen)) _section_chosen = chosen;
}

void QuestObjectiveCache::section_written(const std::vector<std::string>& shown,
                                          const std::vector<int64_t>& day_marks, const Value& section,
                                          const Value& picks, const Value& chosen) {
  _section_built = _revisions.now();
  _section_by_value = true;
  _section_day = today();
  _section_shown_inputs.clear();
  for (const std::string& s : shown) _section_shown_inputs.push_back(_revisions.section_id(s));
  _section_day_marks = day_marks;
  kit::assign_over(_section, section);
  _section_stored_at = 0;
  _section_kept = true;
  _section_live = false;
  _section_picks = picks;
  _section_chosen = chosen;
}

bool QuestObjectiveCache::section_day_holds() const {
  // Either way (a rewind goes back): no day between the two on which a pick turns.
  const int64_t now = today();
  const int64_t from = std::min(now, _section_day);
  const int64_t to = std::max(now, _section_day);
  const auto mark = std::upper_bound(_section_day_marks.begin(), _section_day_marks.end(), from);
  return mark == _section_day_marks.end() || *mark > to;
}

bool QuestObjectiveCache::section_holds() const {
  if (_section_built == 0 || _section_by_value || _revisions.changed_since(_section_inputs, _section_built) ||
      _revisions.changed_since(_section_shown_inputs, _section_built))
    return false;
  return section_day_holds();
}

bool QuestObjectiveCache::section_seen_as(const Value& stored, const Value& picks,
                                          const std::function<Value()>& chosen,
                                          const std::function<bool()>& shown_hold) {
  if (_section_built == 0 || (!_section_kept && !_section_live)) return false;
  // What the shown quests read beyond the picks is not kept by value: it
  // holds while none of it was written since the section was built, or
  // while their entries built again are those stored.
  const bool shown_moved = _revisions.changed_since(_section_shown_inputs, _section_built);
  if (shown_moved && !shown_hold) return false;
  // A day a gate opens or a quest runs out on mostly opens one still shut
  // otherwise: the section stands when its lists pick the same quests today
  // (not known of a section only the live one stands for).
  // Asked first, as it mostly settles the question on such a day.
  if (!section_day_holds() && (_section_live || !identical_values(_section_chosen, chosen()))) return false;
  if (!identical_values(_section_picks, picks)) return false;
  // The live section not written since it was last seen to be the kept one
  // is that one still (a day's rest moves what picks, not the section).
  const bool unwritten = _section_stored_at > 0 && &stored == tv::find(*_live, "quest_state") &&
                         !_revisions.changed_since(_stored_input, _section_stored_at);
  if (!unwritten && (_section_live || !identical_values(_section, stored))) return false;
  if (shown_moved && !shown_hold()) return false;
  // Seen to be the rebuild now: from here the revisions hold it, as after a
  // rebuild that gave the stored section back.
  _section_stored_at = &stored == tv::find(*_live, "quest_state") ? _revisions.now() : 0;
  if (_section_stored_at > 0) _live_built_at = _section_stored_at;
  _section_built = _revisions.now();
  _section_by_value = false;
  _section_day = today();
  return true;
}

bool QuestObjectiveCache::live_built(const Value& stored) const {
  return _live_built_at > 0 && &stored == tv::find(*_live, "quest_state") &&
         !_revisions.changed_since(_stored_input, _live_built_at);
}

void QuestObjectiveCache::log_folded(const std::vector<LogTarget>& targets, const Value& completed,
                                     const Value& accepted, const Value& log, size_t seen,
                                     const std::vector<bool>& settled, bool spent) {
  Fold& f = _fold;
  const bool extends = f.held && !f.spent && seen > 0;
  f.held = false;
  f.targets.clear();
  // What a replay reads beside the log and the lists: the mainline's quest and
  // the gates (flags, the fire, the ventures), the field (a log entry's plot,
  // a field step's match) and what the targets' objectives read.
  f.reads.clear();
  for (const char* s : {"mainline_flow", "story_flags", "xinhuo", "ventures", "farm"})
    f.reads.push_back(_revisions.section_id(s));
  for (const LogTarget& t : targets) {
    const Entry& e = entry(t.index, *t.quest);
    if (e.any || e.matches_state) return;
    f.targets.push_back(t.index);
    f.reads.insert(f.reads.end(), e.inputs.begin(), e.inputs.end());
  }
  f.at = _revisions.now();
  f.day = today();
  // Mostly the same states and lists as the fold before: what is kept stays.
  f.from.resize(targets.size());
  for (size_t i = 0; i < targets.size(); ++i)
    if (!identical_values(f.from[i], *targets[i].from)) f.from[i] = *targets[i].from;
  if (!identical_values(f.completed, completed)) f.completed = completed;
  if (!identical_values(f.accepted, accepted)) f.accepted = accepted;
  // The entries read: none needed when no entry can change anything (those
  // held are left where they lie, unread, for the next fold to be written
  // over: a fold mostly turns spent and back within a tap); else those kept
  // already stay (less the ones the log dropped) and the rest are copied.
  f.spent = spent;
  if (!spent) {
    if (extends) {
      f.log.erase(f.log.begin(), f.log.end() - static_cast<std::ptrdiff_t>(seen));
      for (size_t i = seen; i < log.size(); ++i) f.log.push_back(log[i]);
    } else {
      // Read again from the start (a new day): the entries are written over
      // the ones held, which are mostly of their shape, not freed and copied.
      f.log.resize(log.size());
      for (size_t i = 0; i < log.size(); ++i) kit::assign_over(f.log[i], log[i]);
    }
  }
  f.settled = settled;
  f.held = true;
}

size_t QuestObjectiveCache::log_fold_covers(const std::vector<LogTarget>& targets, const Value& completed,
                                            const Value& accepted, const Value& log,
                                            std::vector<bool>& settled) {
  const Fold& f = _fold;
  if (!f.held || f.targets.size() != targets.size() || (!f.spent && f.log.empty())) return 0;
  for (size_t i = 0; i < targets.size(); ++i)
    if (f.targets[i] != targets[i].index) return 0;
  if (_revisions.changed_since(f.reads, f.at) || f.day != today() ||
      !identical_values(f.completed, completed) || !identical_values(f.accepted, accepted))
    return 0;
  for (size_t i = 0; i < targets.size(); ++i)
    if (!identical_values(f.from[i], *targets[i].from)) return 0;
  if (f.spent) {
    settled = f.settled;
    _skipped += log.size();
    return log.size();
  }
  // The log not written since the fold read it is the log it holds: the
  // observers, the reconcile and the home record mostly replay one log.
  if (f.log.size() == log.size() && !_revisions.changed_since(_log_input, f.at)) {
    settled = f.settled;
    _skipped += log.size();
    return log.size();
  }
  // The longest run of the log's first entries that ends the kept ones.
  const size_t kept = f.log.size();
  for (size_t m = std::min(kept, log.size()); m > 0; --m) {
    if (!identical_values(log[m - 1], f.log.back())) continue;
    bool same = true;
    for (size_t j = 0; j + 1 < m && same; ++j) same = identical_values(log[j], f.log[kept - m + j]);
    if (!same) continue;
    settled = f.settled;
    _skipped += m;
    return m;
  }
  return 0;
}

}  // namespace tv
