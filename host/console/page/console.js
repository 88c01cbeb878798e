// The console's page: draws what velt-host pushes over its event stream and
// sends what the person does (pop-up buttons, launches, settings edits,
// composed requests) back as POSTs. Everything shown comes from the TV, the
// library or applications and is untrusted: it goes into the page as text
// (textContent, attribute values), never as HTML.
'use strict';

(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const kept = { events: 500, activity: 200, http: 200, log: 500 };
  const toastMs = 5000;
  const tvViewer = 'org.vireo.tv-viewer';
  const state = { calls: {}, settings: {}, screen: null, popupSeq: null, answeredSeq: null, editing: null };

  const byId = (id) => document.getElementById(id);

  // An element with a class and a text, the only way text reaches the page.
  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function clock(ms) {
    const d = new Date(ms);
    const two = (n) => String(n).padStart(2, '0');
    return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}.${String(d.getMilliseconds()).padStart(3, '0')}`;
  }

  // Record values the console clipped arrive as {"clipped": text, "bytes": n}.
  function pretty(value) {
    if (value && typeof value === 'object' && typeof value.clipped === 'string' && 'bytes' in value) {
      return `${value.clipped}… (${value.bytes} bytes in all)`;
    }
    return JSON.stringify(value, null, 2);
  }

  // POSTs body (a JSON text) to the console; answers {status, answer}.
  async function post(path, body) {
    try {
      const reply = await fetch(path, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Velt-Token': token },
        body,
        cache: 'no-store',
      });
      const text = await reply.text();
      let answer;
      try { answer = JSON.parse(text); } catch (e) { answer = { error: text }; }
      return { status: reply.status, answer };
    } catch (e) {
      return { status: 0, answer: { error: `the console cannot be reached: ${e.message}` } };
    }
  }

  function prepend(list, nodes, max) {
    for (const node of nodes) list.insertBefore(node, list.firstChild);
    while (list.children.length > max) list.removeChild(list.lastChild);
  }

  // ---------------------------------------------------------------- screen

  function sourceText(screen) {
    if (screen.source_state === -1) return 'no source';
    return screen.source === 0 ? 'TV' : `source ${screen.source}`;
  }

  function channelText(screen) {
    const c = screen.channel;
    if (c && typeof c === 'object') {
      const number = 'major' in c ? `${c.major}${'minor' in c && c.minor !== 0 ? '-' + c.minor : ''}` : '';
      return [number, c.name || ''].filter((part) => part).join(' ');
    }
    return screen.service_id ? `service ${screen.service_id}` : '';
  }

  function drawScreen(screen) {
    state.screen = screen;
    byId('screen-source').textContent = sourceText(screen);
    byId('screen-channel').textContent = channelText(screen);
    const signin = byId('screen-signin');
    signin.textContent = screen.signed_in ? 'Signed in' : 'Signed out';
    signin.classList.toggle('off', !screen.signed_in);
    const app = screen.app;
    const live = app && app.appid === tvViewer;
    byId('screen-app-title').textContent = !app ? 'Home' : live ? 'Live TV' : app.title;
    byId('screen-app-id').textContent = live ? channelText(screen) : app && app.title !== app.appid ? app.appid : '';
    drawPopup(screen.popup);
  }

  function drawPopup(popup) {
    const box = byId('popup');
    // A pop-up just clicked stays closed, whatever a screen sent before the click's reached it.
    if (!popup || popup.seq === state.answeredSeq) {
      box.hidden = true;
      state.popupSeq = null;
      return;
    }
    if (state.popupSeq === popup.seq && !box.hidden) return;
    state.popupSeq = popup.seq;
    byId('popup-style').textContent = popup.style;
    byId('popup-title').textContent = popup.title;
    byId('popup-desc').textContent = popup.desc;
    const buttons = byId('popup-buttons');
    buttons.replaceChildren();
    for (const b of popup.buttons) {
      const button = el('button', 'popup-button', b.label);
      button.type = 'button';
      button.id = `popup-button-${b.button}`;
      button.dataset.button = String(b.button);
      button.addEventListener('click', () => answerPopup(popup, b.button, b.label));
      buttons.appendChild(button);
    }
    box.hidden = false;
    const first = buttons.querySelector('button');
    if (first) first.focus();
  }

  async function answerPopup(popup, button, label) {
    state.answeredSeq = popup.seq;
    byId('popup').hidden = true;
    const said = button === 0 ? `${popup.style}: Back` : `${popup.style}: ${label} (button ${button})`;
    showAnswer(`the bridge replies ${said}…`);
    const { status, answer } = await post('api/popup', JSON.stringify({ seq: popup.seq, button }));
    showAnswer(`the bridge replied ${said}: ${status === 200 ? describeLaunch(answer) : answer.error}`);
  }

  function describeLaunch(answer) {
    if (answer.error) return answer.error;
    const launch = answer.answer || {};
    return `result ${launch.result}${launch.desc ? ' · ' + launch.desc : ''}`;
  }

  function showAnswer(text) {
    byId('screen-answer').textContent = text;
  }

  function toast(text) {
    const node = el('div', 'toast', text);
    byId('toasts').appendChild(node);
    setTimeout(() => node.remove(), toastMs);
  }

  function drawApps(apps) {
    const box = byId('apps');
    box.replaceChildren();
    for (const app of apps) {
      const tile = el('button', 'app-tile', app.title);
      tile.type = 'button';
      tile.title = app.id;
      tile.dataset.app = app.id;
      tile.addEventListener('click', () => launch(app));
      box.appendChild(tile);
    }
  }

  async function launch(app) {
    showAnswer(`launching ${app.title}…`);
    const line = { call: 'launch', request: { func: 'normal', params: { appId: app.id } } };
    const { status, answer } = await post('api/call', JSON.stringify(line));
    showAnswer(`launch ${app.title}: ${status === 200 ? describeLaunch(answer) : answer.error}`);
  }

  // ---------------------------------------------------------------- activity

  function activityText(item) {
    const r = item.record || {};
    if ('clipped' in r) return `${item.what}: a large record (${r.bytes} bytes)`;
    switch (item.what) {
      case 'launches': {
        const style = r.bundle && typeof r.bundle.popup_detail === 'string' ? ` · pop-up ${r.bundle.popup_detail}` : '';
        return `launch ${r.appid}${style} ${'pid' in r ? `(pid ${r.pid})` : `failed (${r.error})`}`;
      }
      case 'terminations':
        return `terminate pid ${r.pid}${r.appid ? ` (${r.appid})` : ''}: ${r.result}`;
      case 'web_launches':
        return `${r.function} ${r.app_id}: ${r.result}`;
      case 'web_app_actions':
        return `${r.action} ${r.app_id}: ${r.result}`;
      case 'sso_screens':
        return `sign-in service screen ${r.screen}: ${r.outcome || 'not shown (' + r.result + ')'}`;
      case 'tv_service_calls': {
        const what = [r.call, 'source' in r ? `source ${r.source}` : '', 'service_id' in r ? `service ${r.service_id}` : '']
          .filter((part) => part).join(' ');
        return `TV service ${what}: ${r.result}`;
      }
      case 'mbr_calls':
        return `remote channel ${r.major}-${r.minor}: ${r.result}`;
      default:
        return item.what;
    }
  }

  function entry(time, summary, detail) {
    const li = el('li');
    const details = el('details');
    const head = el('summary');
    head.appendChild(el('span', 'time', clock(time)));
    head.appendChild(el('span', 'summary', summary));
    details.appendChild(head);
    details.appendChild(el('pre', 'detail', detail));
    li.appendChild(details);
    return li;
  }

  function addActivity(items, live) {
    prepend(byId('activity'), items.map((item) => entry(item.time, activityText(item), pretty(item.record))), kept.activity);
    if (live) for (const item of items) if (item.toast) toast(item.toast);
  }

  // ---------------------------------------------------------------- events

  function addEvents(items) {
    const nodes = items.map((item) => {
      const li = entry(item.time, item.id || '(no id)', pretty(item.event));
      li.dataset.id = item.id || '';
      return li;
    });
    prepend(byId('events'), nodes, kept.events);
    filterEvents();
  }

  function filterEvents() {
    const wanted = byId('events-filter').value.trim().toLowerCase();
    for (const li of byId('events').children) {
      li.hidden = wanted !== '' && !li.dataset.id.toLowerCase().includes(wanted);
    }
  }

  // ---------------------------------------------------------------- HTTP

  function addHttp(items) {
    prepend(byId('http'), items.map((item) => {
      const r = item.request;
      const server = item.server === 'operator_box' ? 'operator box' : 'content server';
      const lines = [`${r.method} ${r.uri}`, ...r.headers.map(([name, value]) => `${name}: ${value}`), ''];
      if (r.body) lines.push(r.body + (r.body_bytes > r.body.length ? `… (${r.body_bytes} bytes in all)` : ''));
      return entry(item.time, `${server} · ${r.method} ${r.uri}`, lines.join('\n'));
    }), kept.http);
  }

  // ---------------------------------------------------------------- log

  const levels = 'VDIWEF';

  function logLevel(line) {
    const match = /^\S+ \S+ ([A-Z?])\//.exec(line);
    return match ? match[1] : 'I';
  }

  function addLog(items) {
    prepend(byId('log'), items.map((item) => {
      const level = logLevel(item.line);
      const li = el('li', `level-${level === '?' ? 'unknown' : level}`, item.line);
      li.dataset.level = level;
      return li;
    }), kept.log);
    filterLog();
  }

  function filterLog() {
    const least = levels.indexOf(byId('log-level').value);
    const text = byId('log-filter').value;
    for (const li of byId('log').children) {
      const rank = levels.indexOf(li.dataset.level);
      li.hidden = (rank >= 0 && rank < least) || (text !== '' && !li.textContent.includes(text));
    }
  }

  // ---------------------------------------------------------------- settings

  function settingText(setting) {
    if (setting.type === 'double' && Number.isInteger(setting.value)) return setting.value.toFixed(1);
    return String(setting.value);
  }

  // The value as JSON text of the key's type, or null when text is not one.
  function settingLiteral(type, text) {
    switch (type) {
      case 'int': return /^-?\d+$/.test(text) ? text : null;
      case 'double':
        if (!/^-?\d+(\.\d+)?([eE][-+]?\d+)?$/.test(text)) return null;
        return /[.eE]/.test(text) ? text : `${text}.0`;
      case 'bool': return text === 'true' || text === 'false' ? text : null;
      default: return JSON.stringify(text);
    }
  }

  function settingRow(key) {
    const row = el('tr');
    row.dataset.key = key;
    row.appendChild(el('td', 'key', key));
    row.appendChild(el('td', 'type'));
    const value = el('td', 'value');
    value.tabIndex = 0;
    value.addEventListener('click', () => editSetting(key, row));
    value.addEventListener('keydown', (e) => { if (e.key === 'Enter' && e.target === value) editSetting(key, row); });
    row.appendChild(value);
    return row;
  }

  function drawSetting(row, setting) {
    row.children[1].textContent = setting.type;
    if (state.editing !== row.dataset.key) row.children[2].textContent = settingText(setting);
  }

  function applySettings(changed, removed, whole) {
    const body = byId('settings-rows');
    if (whole) {
      body.replaceChildren();
      state.settings = {};
      state.editing = null;
    }
    for (const key of removed) {
      delete state.settings[key];
      const row = rowOf(key);
      if (row) row.remove();
    }
    for (const key of Object.keys(changed)) {
      state.settings[key] = changed[key];
      let row = rowOf(key);
      if (!row) {
        row = settingRow(key);
        const after = [...body.children].find((other) => other.dataset.key > key);
        body.insertBefore(row, after || null);
      }
      drawSetting(row, changed[key]);
      if (!whole) flash(row);
    }
    filterSettings();
  }

  function rowOf(key) {
    return [...byId('settings-rows').children].find((row) => row.dataset.key === key);
  }

  function flash(row) {
    row.classList.remove('changed');
    void row.offsetWidth;  // restarts the animation
    row.classList.add('changed');
  }

  function filterSettings() {
    const wanted = byId('settings-filter').value.trim();
    for (const row of byId('settings-rows').children) row.hidden = wanted !== '' && !row.dataset.key.includes(wanted);
  }

  function editSetting(key, row) {
    if (state.editing === key) return;
    const setting = state.settings[key];
    const cell = row.children[2];
    let input;
    if (setting.type === 'bool') {
      input = el('select', 'edit');
      for (const choice of ['true', 'false']) input.appendChild(el('option', '', choice));
      input.value = String(setting.value);
    } else {
      input = el('input', 'edit');
      input.value = settingText(setting);
    }
    state.editing = key;
    cell.replaceChildren(input);
    input.focus();
    if (input.select) input.select();  // typing replaces the value
    const finish = () => {
      state.editing = null;
      cell.textContent = settingText(state.settings[key]);
    };
    input.addEventListener('keydown', async (e) => {
      if (e.key === 'Escape') finish();
      if (e.key !== 'Enter') return;
      e.preventDefault();
      const literal = settingLiteral(setting.type, input.value);
      if (literal === null) {
        byId('settings-status').textContent = `${key}: not a value of type ${setting.type}`;
        return;
      }
      finish();
      const body = `{"platform": "merge", "profile": {"settings": {${JSON.stringify(key)}: ${literal}}}}`;
      const { answer } = await post('api/platform', body);
      byId('settings-status').textContent = answer.ok ? `${key} set to ${input.value}` : answer.error;
    });
    input.addEventListener('blur', () => { if (state.editing === key) finish(); });
  }

  // ---------------------------------------------------------------- composer

  function fillCalls(calls) {
    state.calls = calls;
    const select = byId('composer-call');
    const chosen = select.value || 'device';
    select.replaceChildren();
    for (const name of Object.keys(calls)) select.appendChild(el('option', '', name));
    select.value = chosen in calls ? chosen : select.options[0].value;
    suggest();
  }

  // The func name being typed: the text after "func": " (or "launchType": ") up to the caret.
  function typedFunc() {
    const area = byId('composer-request');
    const before = area.value.slice(0, area.selectionStart);
    const match = /"(func|launchType)"\s*:\s*"([^"]*)$/.exec(before);
    return match ? match[2] : null;
  }

  function candidates() {
    const prefix = typedFunc();
    if (prefix === null) return [];
    return (state.calls[byId('composer-call').value] || []).filter((name) => name.startsWith(prefix));
  }

  function suggest() {
    const box = byId('composer-suggestions');
    box.replaceChildren();
    for (const name of candidates()) {
      const chip = el('button', 'suggestion', name);
      chip.type = 'button';
      chip.addEventListener('mousedown', (e) => { e.preventDefault(); complete(name); });
      box.appendChild(chip);
    }
  }

  function complete(name) {
    const area = byId('composer-request');
    const prefix = typedFunc();
    if (prefix === null) return;
    const at = area.selectionStart;
    const after = area.value.slice(at);
    const rest = name.slice(prefix.length) + (after.startsWith('"') ? '' : '"');
    area.value = area.value.slice(0, at) + rest + after;
    area.selectionStart = area.selectionEnd = at + rest.length + (after.startsWith('"') ? 1 : 0);
    area.focus();
    suggest();
  }

  async function sendComposed() {
    const text = byId('composer-request').value.trim() || 'null';
    const out = byId('composer-answer');
    try {
      JSON.parse(text);
    } catch (e) {
      out.textContent = `the request is not JSON: ${e.message}`;
      return;
    }
    const caller = byId('composer-caller').value.trim();
    const body = `{"call": ${JSON.stringify(byId('composer-call').value)}, "request": ${text}` +
      (caller ? `, "caller": ${JSON.stringify(caller)}` : '') + '}';
    out.textContent = 'waiting for the answer…';
    const { answer } = await post('api/call', body);
    out.textContent = JSON.stringify(answer, null, 2);
  }

  // ---------------------------------------------------------------- tabs and stream

  function showPanel(name) {
    for (const tab of document.querySelectorAll('.tab')) tab.classList.toggle('selected', tab.dataset.panel === name);
    for (const panel of document.querySelectorAll('.panel')) panel.hidden = panel.id !== `panel-${name}`;
  }

  function receive(message) {
    switch (message.kind) {
      case 'snapshot':
        fillCalls(message.calls);
        drawScreen(message.screen);
        drawApps(message.apps);
        applySettings(message.settings, [], true);
        for (const id of ['events', 'activity', 'http', 'log']) byId(id).replaceChildren();
        addEvents(message.events);
        addActivity(message.activity, false);
        addHttp(message.http);
        addLog(message.log);
        break;
      case 'screen': drawScreen(message.screen); break;
      case 'apps': drawApps(message.apps); break;
      case 'settings': applySettings(message.changed, message.removed, false); break;
      case 'events': addEvents(message.items); break;
      case 'activity': addActivity(message.items, true); break;
      case 'http': addHttp(message.items); break;
      case 'log': addLog(message.items); break;
      default: break;
    }
  }

  function connect() {
    const link = byId('link');
    const stream = new EventSource(`events?token=${encodeURIComponent(token)}`);
    stream.onopen = () => { link.textContent = 'live'; link.className = 'link live'; };
    stream.onerror = () => { link.textContent = 'reconnecting…'; link.className = 'link down'; };
    stream.onmessage = (e) => receive(JSON.parse(e.data));
  }

  function start() {
    for (const tab of document.querySelectorAll('.tab')) tab.addEventListener('click', () => showPanel(tab.dataset.panel));
    showPanel('events');
    byId('popup-back').addEventListener('click', () => {
      const popup = state.screen && state.screen.popup;
      if (popup) answerPopup(popup, 0, 'Back');
    });
    byId('screen-signin').addEventListener('click', async () => {
      const signedIn = state.screen && state.screen.signed_in;
      const body = `{"platform": "merge", "profile": {"signin": {"login_state": ${signedIn ? 0 : 1}}}}`;
      const { answer } = await post('api/platform', body);
      showAnswer(answer.ok ? (signedIn ? 'signed out' : 'signed in') : answer.error);
    });
    byId('events-filter').addEventListener('input', filterEvents);
    byId('settings-filter').addEventListener('input', filterSettings);
    byId('log-level').addEventListener('change', filterLog);
    byId('log-filter').addEventListener('input', filterLog);
    const area = byId('composer-request');
    area.value = '{"func": "getModelInfo"}';
    for (const name of ['input', 'click', 'keyup']) area.addEventListener(name, (e) => { if (e.key !== 'Tab') suggest(); });
    area.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        sendComposed();
      } else if (e.key === 'Tab') {
        const names = candidates();
        if (names.length > 0) {
          e.preventDefault();
          complete(names[0]);
        }
      }
    });
    byId('composer-call').addEventListener('change', suggest);
    byId('composer-send').addEventListener('click', sendComposed);
    connect();
  }

  document.addEventListener('DOMContentLoaded', start);
})();
