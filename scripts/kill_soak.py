#!/usr/bin/env python3
"""Kill soak of a playing game: scripts/kill-soak.sh builds the game and runs this.

Several lanes run side by side, each with its own data directory and its own stand-in
game-management service. In a lane the game plays headless in real time with --autoplay and
is killed with SIGKILL at a random moment of a chosen phase (loading, playing, game over,
coin flight, between levels), then started again on the same data directory. Which phase a
kill really landed in is read from the last lines the game wrote to its log. After every kill
the preference store is checked (integrity, coins, player level); at the end each lane plays
once more without a kill, long enough to send what is pending, and everything the logs show
is checked against the store and the service's records. Exits 1 on any loss.
"""

import argparse
import json
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import threading
import time
from collections import Counter, defaultdict

PHASES = ["loading", "playing", "game over", "coin flight", "between levels"]
# How long after its start a kill aimed at a phase comes, at most (seconds of real time; the
# phases last about this long). Loading counts from the start of the process.
SPANS = {"loading": 0.6, "playing": 18.0, "game over": 1.6, "coin flight": 3.1, "between levels": 0.33}
# The slow service's answers to the reports (the rules of gm-devserver's --fail).
SLOW_SERVICE = ["updateSessionData:delay=1500:0", "updateSessionDataSuccess:delay=800:0",
                "updatePlayerProgress:delay=1200:0"]
LINE = re.compile(r"^(\d+\.\d+) (.*)$")
# The log folds a line repeated within a second into this one, written after it.
REPEATED = re.compile(r"^\u2026 repeated (\d+) times?$")
# The first line of a log trimmed at its cap.
TRIMMED = re.compile(r"^\u2026 the oldest \d+ bytes of this log were dropped")
STARTED = re.compile(r"^Level started: (\S+) \(player level (\d+)\)$")
ENDED = re.compile(r"^Level ended: (\S+) (completed|failed)$")
CLAIMED = re.compile(r"^ClaimedCoin: (-?\d+)$")
CREDITED = re.compile(r"^CreditedCoin: (-?\d+)$")
SPENT = re.compile(r"^SpentCoin: (-?\d+)$")
PLAYER = re.compile(r"^\[crayon\] client (?:ready: player id|online: the handshake succeeded, player id) (\d+)$")
SESSION_SENT = "[TalGmSessionReporting] : Sending Session Data:"


class Run:
    """What one run of the game wrote to its log, read as it goes."""

    def __init__(self, path):
        self.path = path
        self._file = None  # the log as opened, read on from where the last read stopped
        self._partial = b""
        # The newest time stamp taken and how many lines taken carried it: where a trimmed log,
        # rewritten with the newest part of the old one, is taken up again.
        self._last_time = None
        self._at_last_time = 0
        self._skipping = False  # in a trimmed log's kept part, over lines already taken
        self._skipped_at_last = 0
        self._first_line = False  # the next line is the first of a file opened anew
        self._expect_payload = False
        self.phase = "loading"
        self.phase_since = None  # monotonic time the current phase was seen to begin
        self.entered = Counter({"loading": 1})  # how often each phase began in this run
        self.last_line = ""
        self.started = []  # player levels, in order
        self.ended = []  # (player level, "completed" or "failed")
        self.finished = []  # levels whose game over panel was left: (player level, result)
        self.claimed = []
        self.credited = []
        self.spent = []
        self.packed_keys = []  # every key of every session payload sent
        self.bad_payloads = 0
        self.player_ids = set()
        self._level = None
        self._result = None
        self._last_raw = None  # the last line taken, for a fold of its repeats

    def read(self):
        """Takes the lines written since the last read. The log is read through the file as it
        was opened, never by an offset into whatever has the name now: the game trims its log
        past the cap (the newest part is written to a new file that replaces the old one) and a
        new run moves the previous log aside. Either way the file held open still has every
        line written to it; once it is read out the new file is taken up, a trimmed one after
        the lines already taken (known by their time stamps), a new one from its start."""
        if self._file is None:
            try:
                self._file = open(self.path, "rb")
            except FileNotFoundError:
                return
            self._first_line = True
        self._take_bytes(self._file.read())
        try:
            now = os.stat(self.path)
        except FileNotFoundError:
            return  # moved aside and no new one yet
        held = os.fstat(self._file.fileno())
        if (now.st_dev, now.st_ino) == (held.st_dev, held.st_ino):
            return
        self._take_bytes(self._file.read())  # what came before the switch
        if self._partial:
            self._take_line(self._partial, cut=True)
            self._partial = b""
        self._file.close()
        self._file = None
        self.read()

    def finish(self):
        """Reads the rest, the last line too when the kill cut it before its newline."""
        self.read()
        if self._partial:
            self._take_line(self._partial, cut=True)
            self._partial = b""
        if self._file is not None:
            self._file.close()
            self._file = None

    def _take_bytes(self, data):
        if not data:
            return
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            self._take_line(line)

    def _take_line(self, data, cut=False):
        raw = data.decode("utf-8", errors="replace")
        m = LINE.match(raw)
        first, self._first_line = self._first_line, False
        if first:
            # A trimmed log begins with the line that says so; what follows it was taken before.
            self._skipping = bool(m and TRIMMED.match(m.group(2)) and self._last_time is not None)
            self._skipped_at_last = 0
            if m and TRIMMED.match(m.group(2)):
                return
        if m:
            stamp = float(m.group(1))
            if self._skipping:
                if stamp < self._last_time:
                    return
                if stamp == self._last_time and self._skipped_at_last < self._at_last_time:
                    self._skipped_at_last += 1
                    return
                self._skipping = False
            if stamp == self._last_time:
                self._at_last_time += 1
            else:
                self._last_time, self._at_last_time = stamp, 1
        elif self._skipping:
            return  # the rest of a line already taken (a payload)
        self._take(raw, cut)

    def _enter(self, phase):
        self.phase = phase
        self.phase_since = time.monotonic()
        self.entered[phase] += 1

    def _take(self, raw, cut=False):
        if self._expect_payload:
            self._expect_payload = False
            try:
                for entry in json.loads(raw)["impressionDataList"]:
                    self.packed_keys.append(entry["k"])
            except (ValueError, KeyError, TypeError):
                # A line the kill cut short says nothing; the entries it named are still stored
                # and the next run sends (and logs) them again.
                if not cut:
                    self.bad_payloads += 1
            return
        m = LINE.match(raw)
        if not m:
            return
        text = m.group(2)
        if (m2 := REPEATED.match(text)):
            last = self._last_raw
            if last is not None:
                for _ in range(int(m2.group(1))):
                    self._take(last)
            return
        self._last_raw = raw
        if text.endswith(SESSION_SENT):
            # Its payload follows on the next line: a fold of the two adds no new keys.
            self._last_raw = None
            self._expect_payload = True
            return
        if (m2 := STARTED.match(text)):
            self._level = int(m2.group(2))
            self.started.append(self._level)
            self._enter("playing")
        elif (m2 := ENDED.match(text)):
            self._result = m2.group(2)
            self.ended.append((self._level, self._result))
            self._enter("game over")
        elif text == "GameoverPanel":
            self.phase = "game over"
        elif (m2 := CLAIMED.match(text)):
            self.claimed.append(int(m2.group(1)))
            self._enter("coin flight")
        elif (m2 := CREDITED.match(text)):
            self.credited.append(int(m2.group(1)))
        elif (m2 := SPENT.match(text)):
            self.spent.append(int(m2.group(1)))
        elif (m2 := PLAYER.match(text)):
            self.player_ids.add(int(m2.group(1)))
        elif text == "Begin TRANSITION" and self.phase == "coin flight":
            # Written after the finished level was stored.
            self.finished.append((self._level, self._result))
            self._enter("between levels")
        else:
            return
        self.last_line = text

    def unmatched_claim(self):
        """The reward of a claim whose credit line is missing (the flight was cut), or None."""
        if len(self.claimed) > len(self.credited):
            return self.claimed[-1]
        return None


class Lane:
    def __init__(self, soak, index):
        self.soak = soak
        self.index = index
        self.dir = os.path.join(soak.work, f"lane{index}")
        self.data = os.path.join(self.dir, "data")
        self.logs = os.path.join(self.dir, "logs")
        os.makedirs(self.logs, exist_ok=True)
        self.service_db = os.path.join(self.dir, "service.db")
        self.service = None
        self.port = None
        self.slow = index % 2 == 0
        self.rng = random.Random(soak.seed * 1000 + index)
        self.runs = []
        self.kills = []  # dicts
        self.problems = []
        # What the logs (and the store, where a kill cut a line) show so far.
        self.credited = 0
        self.spent = 0
        self.cut_credits = 0  # credits stored whose line the kill cut
        self.highest_started = 0
        self.expected_level = 1
        self.finished = []
        self.integrity_checks = 0
        self.no_store = 0
        self.left_sessions = 0  # kills after which session entries or keys waited to be sent
        self.left_progress = 0  # kills after which finished progress steps waited to be sent
        self.coins_lost = 0  # coins the store lacks against the logs, summed over the losses
        self.levels_lost = 0  # times the stored level fell behind the level reached

    def problem(self, category, text):
        self.problems.append((category, text))

    # -- service ------------------------------------------------------------------------------

    def start_service(self):
        ready = os.path.join(self.dir, "port")
        if os.path.exists(ready):
            os.remove(ready)
        env = dict(os.environ, GM_SECRET_FILE=self.soak.secret_file)
        log = open(os.path.join(self.dir, "service.log"), "w")
        # Every other lane's service is slow to answer the reports, as over a poor network, so
        # that many kills come while a report is on its way (its answer then never arrives).
        slow = []
        if self.slow:
            for rule in SLOW_SERVICE:
                slow += ["--fail", rule]
        self.service = subprocess.Popen(
            [self.soak.server, "--port", "0", "--ready-file", ready, "--game-id", "1001",
             "--cert", os.path.join(self.soak.certs, "server.pem"),
             "--key", os.path.join(self.soak.certs, "server.key"), "--db", self.service_db] + slow,
            stdout=log, stderr=subprocess.STDOUT, env=env)
        for _ in range(400):
            if os.path.exists(ready) and open(ready).read().strip():
                self.port = int(open(ready).read().strip())
                return
            if self.service.poll() is not None:
                break
            time.sleep(0.025)
        raise RuntimeError(f"lane {self.index}: the stand-in service did not start (see {self.dir}/service.log)")

    def stop_service(self):
        if self.service and self.service.poll() is None:
            self.service.send_signal(signal.SIGTERM)
            try:
                self.service.wait(10)
            except subprocess.TimeoutExpired:
                self.service.kill()
                self.service.wait()

    # -- runs ---------------------------------------------------------------------------------

    def spawn(self, number, extra):
        log = os.path.join(self.logs, f"run-{number:03d}.log")
        out = open(os.path.join(self.logs, f"run-{number:03d}.out"), "w")
        seed = self.rng.randrange(1 << 32)
        env = dict(os.environ,
                   CRAYON_GM_URL=f"https://127.0.0.1:{self.port}",
                   CRAYON_GM_CA_FILE=os.path.join(self.soak.certs, "ca.pem"),
                   CRAYON_GM_GAME_ID="1001",
                   CRAYON_GM_SECRET_KEY=self.soak.secret)
        args = [self.soak.game, "--headless", "--autoplay", "--verbose", "--seed", str(seed),
                "--data-dir", self.data, "--log-file", log] + extra
        process = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, env=env)
        run = Run(log)
        run.seed = seed
        run.number = number
        return process, run

    def kill_run(self, target):
        number = len(self.runs) + 1
        spawned = time.monotonic()
        process, run = self.spawn(number, [])
        delay = self.rng.uniform(0, SPANS[target])
        deadline = spawned + delay if target == "loading" else None
        # Half the kills come in the run's second level, so runs also outlast the 30 s after
        # which the client packs its first session entry of the run.
        occurrence = 1 if target == "loading" else self.rng.choice([1, 2])
        limit = spawned + 180  # a phase that never comes (a stuck game) is a finding of its own
        while True:
            now = time.monotonic()
            if process.poll() is not None:
                run.finish()
                self.problem("run", f"run {number} ended by itself (status {process.returncode}) before its kill")
                self.runs.append(run)
                self.account(run, killed=False)
                return None
            run.read()
            if deadline is None and run.phase == target and run.entered[target] >= occurrence:
                deadline = run.phase_since + delay
            if deadline is not None and now >= deadline:
                break
            if now > limit:
                self.problem("run", f"run {number}: the phase '{target}' did not come within 180 s")
                break
            time.sleep(0.004)
        process.send_signal(signal.SIGKILL)
        process.wait()
        run.finish()
        self.runs.append(run)
        kill = {"run": number, "target": target, "phase": run.phase, "last": run.last_line,
                "after": time.monotonic() - spawned}
        self.kills.append(kill)
        self.account(run, killed=True)
        self.check_store(f"after the kill of run {number} ({run.phase}, last line '{run.last_line}')", run)
        return run.phase

    def final_runs(self, seconds, most=3):
        """Plays without a kill, again while anything is left to send (what was on its way when a
        run quit goes out with the next)."""
        for _ in range(most):
            number = len(self.runs) + 1
            process, run = self.spawn(number, ["--seconds", str(seconds)])
            status = process.wait()
            run.finish()
            self.runs.append(run)
            self.final_count = getattr(self, "final_count", 0) + 1
            if status != 0:
                self.problem("run", f"the final run {number} exited with status {status}")
            self.account(run, killed=False)
            self.check_store(f"after the final run {number}", run)
            if not self.left_to_send():
                return

    def left_to_send(self):
        stored = self.read_store()
        values = stored[1] if stored else {}
        pending = json.loads(values.get("gmSentImpressionData", "{}") or "{}").get("impressionDataList", [])
        return bool(pending or values.get("gmUpdatedSessionDataKeys") or "gmPlayerProgress" in values)

    # -- what the logs show -------------------------------------------------------------------

    def account(self, run, killed):
        self.credited += sum(run.credited)
        self.spent += sum(run.spent)
        for level in run.started:
            if level < self.highest_started:
                self.problem("level", f"run {run.number}: level {level} started after level {self.highest_started}")
            if level < self.expected_level:
                self.problem("level", f"run {run.number}: level {level} started though level "
                                     f"{self.expected_level} was reached")
            self.highest_started = max(self.highest_started, level)
        for level, result in run.finished:
            self.finished.append((level, result))
            if result == "completed":
                self.expected_level = level + 1
        if len(run.player_ids) > 1:
            self.problem("identity", f"run {run.number}: more than one player id {sorted(run.player_ids)}")
        if run.bad_payloads:
            self.problem("session", f"run {run.number}: {run.bad_payloads} session payload(s) that do not read")

    def read_store(self):
        path = os.path.join(self.data, "prefs.db")
        if not os.path.exists(path):
            return None
        db = sqlite3.connect(path)
        try:
            check = db.execute("PRAGMA integrity_check").fetchall()
            values = {key: value for key, value in db.execute("SELECT key, value FROM prefs")}
        finally:
            db.close()
        return check, values

    def check_store(self, when, run):
        stored = self.read_store()
        if stored is None:
            self.no_store += 1
            return
        check, values = stored
        self.integrity_checks += 1
        if check != [("ok",)]:
            self.problem("store", f"{when}: the store is damaged: {check}")
            return
        if run is not None and when.startswith("after the kill"):
            pending = json.loads(values.get("gmSentImpressionData", "{}") or "{}").get("impressionDataList", [])
            if pending or values.get("gmUpdatedSessionDataKeys"):
                self.left_sessions += 1
            if "gmPlayerProgress" in values:
                self.left_progress += 1
        coins = int(values.get("CurrencyAmount", 0))
        expected = self.credited - self.spent
        cut = run.unmatched_claim()
        if coins != expected and cut is not None and coins == expected + cut:
            # Credited and stored in the same instant the kill came, before its line was written.
            self.credited += cut
            self.cut_credits += 1
            expected += cut
        if coins != expected:
            self.problem("coins", f"{when}: {coins} coins stored, the logs show {self.credited} credited and "
                                  f"{self.spent} spent ({expected})")
            # From here on the store is the base, so each loss is reported once.
            self.coins_lost += expected - coins
            self.credited += coins - expected
        level = int(values.get("PlayerLevel", 1))
        if level == self.expected_level + 1 and run.ended and run.ended[-1][1] == "completed" \
                and run.phase == "coin flight" and len(run.credited) == len(run.claimed) > 0:
            # The level was stored as finished in the instant the kill came, before its line.
            self.finished.append(run.ended[-1])
            self.expected_level = level
        if level < self.highest_started:
            self.problem("level", f"{when}: player level {level} stored, level {self.highest_started} was started")
        if level < self.expected_level:
            self.problem("level", f"{when}: player level {level} stored, level {self.expected_level} was reached")
            self.levels_lost += 1
        elif level > self.expected_level:
            self.problem("level", f"{when}: player level {level} stored, only {self.expected_level} was reached")
        if level != self.expected_level:
            self.expected_level = level
            self.highest_started = min(self.highest_started, level)

    # -- the end ------------------------------------------------------------------------------

    def check_end(self):
        """Compares what the client packed and finished with what the service kept."""
        stored = self.read_store()
        values = stored[1] if stored else {}
        pending = json.loads(values.get("gmSentImpressionData", "{}") or "{}").get("impressionDataList", [])
        unconfirmed = [k for k in (values.get("gmUpdatedSessionDataKeys", "") or "").split(",") if k]
        self.pending_left = len(pending)
        self.unconfirmed_left = len(unconfirmed)
        if pending:
            self.problem("session", f"{len(pending)} session entries still pending after the final runs")
        if unconfirmed:
            self.problem("session", f"{len(unconfirmed)} accepted session keys never confirmed after the final runs")
        if "gmPlayerProgress" in values:
            self.problem("progress", "finished progress steps still waiting in the store after the final runs")

        ids = set().union(*(run.player_ids for run in self.runs))
        self.player_ids = ids
        if len(ids) != 1:
            self.problem("identity", f"player ids seen: {sorted(ids)} (one expected)")
        player = next(iter(ids)) if len(ids) == 1 else None

        packed = []
        for run in self.runs:
            packed.extend(run.packed_keys)
        packed.extend(entry["k"] for entry in pending)
        self.packed = set(packed)

        db = sqlite3.connect(self.service_db)
        try:
            entries = {key: (copies, conflicts) for key, copies, conflicts in db.execute(
                "SELECT key, copies, conflicts FROM session_entries WHERE player_id = ?", (player,))}
            confirmed = set()
            progress = Counter()
            for path, fields in db.execute(
                    "SELECT path, fields FROM requests WHERE status = 200 AND path IN "
                    "('updateSessionDataSuccess', 'updatePlayerProgress') ORDER BY id"):
                form = dict(json.loads(fields))
                if path == "updateSessionDataSuccess":
                    confirmed.update(k for k in form.get("keys", "").split(",") if k)
                elif str(player) == form.get("playerId"):
                    for step in json.loads(form.get("progress", "[]")):
                        progress[(step["stepName"], step["status"])] += step["stepCount"]
        finally:
            db.close()

        missing = sorted(self.packed - entries.keys())
        if missing:
            self.problem("session", f"{len(missing)} packed session entries never reached the service: {missing[:5]}")
        conflicts = [k for k, (_, c) in entries.items() if c]
        if conflicts:
            self.problem("session", f"{len(conflicts)} session keys came with two different entries: {conflicts[:5]}")
        unknown = sorted(entries.keys() - self.packed)
        if unknown:
            self.problem("session", f"{len(unknown)} session entries at the service that no log shows packed: {unknown[:5]}")
        unconfirmed_at_service = sorted(entries.keys() - confirmed)
        if unconfirmed_at_service:
            self.problem("session", f"{len(unconfirmed_at_service)} accepted session entries never confirmed: "
                                 f"{unconfirmed_at_service[:5]}")
        self.session_entries = len(entries)
        self.session_resent = sum(1 for copies, _ in entries.values() if copies > 1)

        expected = Counter({("GameStart", 1): 1})
        for level, result in self.finished:
            expected[(f"L{level:03d}", 1 if result == "completed" else 0)] += 1
        self.steps_expected = sum(expected.values())
        self.steps_extra = 0
        self.steps_missing = 0
        for step, count in sorted(expected.items()):
            got = progress.get(step, 0)
            if got < count:
                self.steps_missing += count - got
                self.problem("progress", f"progress step {step[0]} status {step[1]}: {count} finished, "
                                         f"{got} reached the service")
        for step, got in progress.items():
            self.steps_extra += max(0, got - expected.get(step, 0))
        self.steps_reached = sum(progress.values())


class Soak:
    def __init__(self, args):
        self.args = args
        self.seed = args.seed if args.seed is not None else random.randrange(1 << 31)
        self.work = args.work
        self.game = args.game
        self.server = args.server
        self.certs = args.certs
        os.makedirs(self.work, exist_ok=True)
        self.secret_file = os.path.join(self.work, "secret")
        self.secret = os.urandom(24).hex()
        with open(os.open(self.secret_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write(self.secret)
        self.lock = threading.Lock()
        self.planned = Counter()
        self.landed = Counter()
        self.kills_started = 0
        self.lanes = [Lane(self, i + 1) for i in range(args.lanes)]

    def next_target(self, lane):
        with self.lock:
            if self.kills_started >= self.args.kills:
                return None
            self.kills_started += 1
            # The phase with the fewest kills so far (landed or on their way), ties drawn.
            fewest = min(self.landed[p] + self.planned[p] for p in PHASES)
            target = lane.rng.choice([p for p in PHASES if self.landed[p] + self.planned[p] == fewest])
            self.planned[target] += 1
            return target

    def landed_at(self, target, phase):
        with self.lock:
            self.planned[target] -= 1
            self.landed[phase] += 1
            done = sum(self.landed.values())
        if done % 20 == 0 or done == self.args.kills:
            print(f"kill soak: {done} of {self.args.kills} kills", flush=True)

    def lane_loop(self, lane):
        try:
            while (target := self.next_target(lane)) is not None:
                self.landed_at(target, lane.kill_run(target) or "none")
            lane.final_runs(self.args.final_seconds)
        except Exception as error:  # a crash of the soak itself is a failure, not a pass
            lane.problem("run", f"the soak's lane failed: {error!r}")

    def run(self):
        began = time.monotonic()
        print(f"kill soak: {self.args.kills} kills over {len(self.lanes)} lane(s), seed {self.seed}, "
              f"work in {self.work}", flush=True)
        try:
            for lane in self.lanes:
                lane.start_service()
            threads = [threading.Thread(target=self.lane_loop, args=(lane,)) for lane in self.lanes]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        finally:
            for lane in self.lanes:
                lane.stop_service()
        for lane in self.lanes:
            try:
                lane.check_end()
            except Exception as error:
                lane.problem("run", f"the end check failed: {error!r}")
        return self.report(time.monotonic() - began)

    def report(self, seconds):
        lanes = self.lanes
        kills = [k for lane in lanes for k in lane.kills]
        per_phase = Counter(k["phase"] for k in kills)
        problems = [(c, f"lane {lane.index}: {t}") for lane in lanes for c, t in lane.problems]
        for phase in PHASES:
            if per_phase[phase] == 0:
                problems.append(("run", f"no kill landed in the phase '{phase}'"))
        if len(kills) < self.args.kills:
            problems.append(("run", f"only {len(kills)} kills of {self.args.kills}"))
        failed = Counter(c for c, _ in problems)

        def verdict(category):
            return f"LOST ({failed[category]} problem(s))" if failed[category] else "ok"

        def total(attr):
            return sum(getattr(lane, attr, 0) for lane in lanes)

        runs = sum(len(lane.runs) for lane in lanes)
        coins_stored = 0
        for lane in lanes:
            stored = lane.read_store()
            coins_stored += int(stored[1].get("CurrencyAmount", 0)) if stored else 0
        credited = total("credited") + total("coins_lost")
        spent = total("spent")
        every_run = [run for lane in lanes for run in lane.runs]
        starts = sum(len(run.started) for run in every_run)
        claims = sum(len(run.claimed) for run in every_run)
        credit_lines = sum(len(run.credited) for run in every_run)
        finished = sum(len(lane.finished) for lane in lanes)
        highest = max((lane.expected_level for lane in lanes), default=1)
        print()
        slow = sum(1 for lane in lanes if lane.slow)
        print(f"Kill soak: {len(kills)} SIGKILLs in {runs} runs of the game ({len(lanes)} lanes, each its own data "
              f"directory and stand-in service, {slow} of them slow to answer reports), {seconds / 60:.1f} min, "
              f"seed {self.seed}")
        print("  kills per phase: " + ", ".join(f"{p} {per_phase[p]}" for p in PHASES))
        print(f"  store integrity: {verdict('store')}: PRAGMA integrity_check on prefs.db after "
              f"{total('integrity_checks')} kills and final runs ({total('no_store')} kills came before the store existed)")
        spent_note = f"{spent} spent on upgrades" if spent else \
            "0 spent on upgrades (the bot buys none, so nothing was spent)"
        lost = f"; {total('coins_lost')} coins lost" if total("coins_lost") else ""
        print(f"  coins: {verdict('coins')}: balance {coins_stored} = {credited} credited ({credit_lines} 'CreditedCoin' "
              f"lines of {claims} claims, {total('cut_credits')} stored in the instant the kill cut the line) - "
              f"{spent_note}{lost}")
        fell = f"; fell back {total('levels_lost')} time(s)" if total("levels_lost") else ""
        how = "went backwards or fell behind (see below)" if failed["level"] else \
            "never backwards; after every kill the stored level is the one reached"
        print(f"  player level: {verdict('level')}: {starts} level starts, {how} (highest {highest}){fell}")
        print(f"  session entries: {verdict('session')}: {sum(len(l.packed) for l in lanes)} packed by the client, "
              f"{total('session_entries')} kept by the service, once each and confirmed; "
              f"{total('session_resent')} sent again after a lost answer (kept once)")
        missing = f", {total('steps_missing')} missing" if total("steps_missing") else ""
        print(f"  progress steps: {verdict('progress')}: {finished} levels played to their end and {len(lanes)} game "
              f"starts, {total('steps_reached')} steps counted at the service{missing}; {total('steps_extra')} of them "
              f"twice (sent again after a lost answer, or a level whose end was stored in the instant of the kill)")
        print(f"  player identity: {verdict('identity')}: one player id per lane")
        print(f"  kills that left reports to send: {total('left_sessions')} with session entries or keys, "
              f"{total('left_progress')} with progress steps (the next run sent them)")
        if problems:
            print(f"FAILED: {len(problems)} problem(s):")
            for _, text in problems:
                print(f"  - {text}")
            print(f"(logs and stores kept in {self.work})")
            return 1
        print("PASSED: nothing lost")
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--certs", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=200)
    parser.add_argument("--lanes", type=int, default=8)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--final-seconds", type=float, default=40)
    args = parser.parse_args()
    if args.kills < 1 or args.lanes < 1:
        parser.error("--kills and --lanes must be at least 1")
    sys.exit(Soak(args).run())


if __name__ == "__main__":
    main()
