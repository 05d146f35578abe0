#!/usr/bin/env node
// What the long tasks of a page's main thread are made of, from a chromium trace (as
// `page_figures.js --trace FILE` keeps the journey's): every task over the threshold, when it
// began, what ran it, and the time spent in each kind of event within it, by its own time (an
// event's time less its children's), the longest first; where the trace holds V8's samples
// (disabled-by-default-v8.cpu_profiler), the functions the task spent its time in, by their own
// time and by the time they were on the stack.
//   node bench/web/trace_tasks.js TRACE [--over MS (30)] [--top N (10)]
'use strict';
const fs = require('node:fs');

const option = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
};
const over = Number(option('over', 30));
const top = Number(option('top', 10));
const events = JSON.parse(fs.readFileSync(process.argv[2], 'utf8')).traceEvents;

const mains = new Set(
    events.filter(e => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map(e => `${e.pid}:${e.tid}`));
const onMain = events.filter(e => mains.has(`${e.pid}:${e.tid}`) && e.ph === 'X' && e.dur !== undefined)
                   .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
const first = Math.min(...onMain.map(e => e.ts));

// A name that says which function or what kind of work, where the event carries it.
const label = e => {
  const d = e.args?.data || e.args || {};
  if (e.name === 'FunctionCall' || e.name === 'EvaluateScript')
    return `${e.name} ${d.functionName || ''} ${(d.url || '').replace(/^.*\//, '')}:${d.lineNumber ?? ''}`;
  if (e.name === 'TimerFire' || e.name === 'FireAnimationFrame' || e.name === 'EventDispatch')
    return `${e.name} ${d.type || ''}`;
  return e.name;
};

// Nests the events of a task by time and sums each label's own time.
function breakdown(task, inside) {
  const own = new Map();
  const stack = [];
  const close = until => {
    while (stack.length && stack[stack.length - 1].end <= until) {
      const done = stack.pop();
      own.set(done.label, (own.get(done.label) || 0) + done.own);
    }
  };
  for (const e of [task, ...inside]) {
    close(e.ts);
    const node = {label: label(e), end: e.ts + e.dur, own: e.dur};
    if (stack.length) stack[stack.length - 1].own -= e.dur;
    stack.push(node);
  }
  close(Infinity);
  return [...own].sort((a, b) => b[1] - a[1]);
}

// V8's samples of the main thread: [time, node] with each node's function and parent.
function samples() {
  const nodes = new Map(), list = [];
  const mainPids = new Set([...mains].map(m => Number(m.split(':')[0])));
  const starts = new Map();
  for (const e of events)
    if (e.name === 'Profile' && mainPids.has(e.pid)) starts.set(`${e.pid}:${e.id}`, e.args.data.startTime);
  const clocks = new Map(starts);
  for (const e of events) {
    if (e.name !== 'ProfileChunk' || !clocks.has(`${e.pid}:${e.id}`)) continue;
    const key = `${e.pid}:${e.id}`;
    const profile = e.args.data.cpuProfile || {};
    for (const n of profile.nodes || []) {
      const f = n.callFrame;
      nodes.set(`${key}:${n.id}`, {
        name: `${f.functionName || '(anonymous)'}${f.codeType === 'JS' && f.url ? ' ' + f.url.replace(/^.*\//, '') : ''}`,
        parent: n.parent !== undefined ? `${key}:${n.parent}` : null
      });
    }
    const deltas = e.args.data.timeDeltas || [];
    (profile.samples || []).forEach((id, i) => {
      clocks.set(key, clocks.get(key) + deltas[i]);
      list.push([clocks.get(key), `${key}:${id}`]);
    });
  }
  return {nodes, list};
}
const sampled = samples();

function functions(task) {
  const own = new Map(), on = new Map();
  const inTask = sampled.list.filter(([t]) => t >= task.ts && t <= task.ts + task.dur);
  const each = task.dur / Math.max(1, inTask.length);
  for (const [, id] of inTask) {
    const leaf = sampled.nodes.get(id);
    if (!leaf) continue;
    own.set(leaf.name, (own.get(leaf.name) || 0) + each);
    const seen = new Set();
    for (let n = leaf; n; n = sampled.nodes.get(n.parent)) {
      if (seen.has(n.name)) continue;
      seen.add(n.name);
      on.set(n.name, (on.get(n.name) || 0) + each);
    }
  }
  const sorted = m => [...m].sort((a, b) => b[1] - a[1]).slice(0, top);
  return {own: sorted(own), on: sorted(on)};
}

const tasks = onMain.filter(e => e.name === 'RunTask' && e.dur / 1000 > over);
console.log(`${tasks.length} tasks over ${over} ms on the main thread`);
for (const task of tasks) {
  const end = task.ts + task.dur;
  const inside = onMain.filter(e => e !== task && e.ts >= task.ts && e.ts + e.dur <= end);
  const starter = inside.find(e => e.name !== 'ThreadControllerImpl::RunTask');
  console.log(`\n${(task.dur / 1000).toFixed(1)} ms at ${((task.ts - first) / 1e6).toFixed(3)} s: ${
      starter ? label(starter) : '?'}`);
  for (const [name, us] of breakdown(task, inside).slice(0, top))
    console.log(`  ${(us / 1000).toFixed(1).padStart(6)} ms  ${name}`);
  if (!sampled.list.length) continue;
  const {own, on} = functions(task);
  console.log('  functions, own time:');
  for (const [name, us] of own) console.log(`  ${(us / 1000).toFixed(1).padStart(6)} ms  ${name}`);
  console.log('  functions, on the stack:');
  for (const [name, us] of on) console.log(`  ${(us / 1000).toFixed(1).padStart(6)} ms  ${name}`);
}
