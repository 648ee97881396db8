/*
 * Holds the whole status page, markup, style and script, as one constant text. In the browser,
 * refresh runs once at load and then every 5 seconds: it fetches the JSON, has showServer build a
 * new box for each server and swaps all boxes at once. When a fetch or the building fails, the
 * boxes already shown stay and only the line below them tells of the error.
 */
#include "web/StatusPageServer.h"

// The page fetches "status.json" with its own query (the token, when one is used) every few seconds and
// builds the view from text nodes only, so that no name a pilot chose can become markup.
const QByteArray& TStatusPageServer::PageHtml()
{
    // The script relies on the key names that StatusJson writes, so a key renamed there must be
    // renamed here too. Status code 4 gets the race colour, 0 the off colour and the others the
    // plain one. Facts with an empty value are left out, and of the events only the last five are
    // shown: of eight lines, the fourth to the eighth.
    static const QByteArray page = QByteArrayLiteral(R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Pendrel status</title>
<style>
body { font-family: sans-serif; margin: 0.6em; background: #f4f6f8; color: #1b1f23; }
h1 { font-size: 1.2em; margin: 0 0 0.4em 0; }
.server { background: #fff; border-radius: 6px; padding: 0.6em; margin-bottom: 0.8em; box-shadow: 0 1px 2px #0002; }
.server h2 { font-size: 1.05em; margin: 0 0 0.3em 0; }
.status { display: inline-block; padding: 0 0.4em; border-radius: 4px; background: #dde3ea; font-size: 0.9em; }
.status.race { background: #b7e4c7; } .status.off { background: #f3c4c4; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 0.1em 0.8em; margin: 0.4em 0; }
dt { color: #57606a; } dd { margin: 0; }
table { border-collapse: collapse; width: 100%; font-size: 0.9em; }
td, th { text-align: left; padding: 0.15em 0.3em; border-bottom: 1px solid #eee; }
ul { margin: 0.3em 0; padding-left: 1.2em; font-size: 0.85em; color: #444; }
#updated { color: #57606a; font-size: 0.8em; }
</style>
</head>
<body>
<h1>Pendrel status</h1>
<div id="servers"></div>
<div id="updated">Loading...</div>
<script>
"use strict";
function element(tag, text, className) {
  const node = document.createElement(tag);
  if (text !== undefined) node.textContent = text;
  if (className) node.className = className;
  return node;
}
function showServer(server) {
  const box = element("div", undefined, "server");
  const title = element("h2", server.name + " ");
  const kind = server.status_code === 4 ? "race" : (server.status_code === 0 ? "off" : "");
  title.appendChild(element("span", server.status, "status " + kind));
  box.appendChild(title);
  const facts = element("dl");
  for (const [label, value] of [["Task", server.task], ["Game time", server.game_time],
                                ["Time left", server.time_left], ["Leader", server.leader]]) {
    if (!value) continue;
    facts.appendChild(element("dt", label));
    facts.appendChild(element("dd", value));
  }
  box.appendChild(facts);
  if (server.pilots.length > 0) {
    const table = element("table");
    const head = element("tr");
    head.appendChild(element("th", "Pilot (" + server.pilots.length + ")"));
    head.appendChild(element("th", "State"));
    table.appendChild(head);
    for (const pilot of server.pilots) {
      const row = element("tr");
      row.appendChild(element("td", pilot.name));
      row.appendChild(element("td", pilot.state));
      table.appendChild(row);
    }
    box.appendChild(table);
  }
  if (server.last_events.length > 0) {
    const list = element("ul");
    for (const line of server.last_events.slice(-5)) list.appendChild(element("li", line));
    box.appendChild(list);
  }
  return box;
}
async function refresh() {
  const updated = document.getElementById("updated");
  try {
    const reply = await fetch("status.json" + window.location.search, {cache: "no-store"});
    if (!reply.ok) throw new Error("status " + reply.status);
    const status = await reply.json();
    const servers = document.getElementById("servers");
    servers.replaceChildren(...status.servers.map(showServer));
    if (status.servers.length === 0) servers.appendChild(element("p", "No servers are configured."));
    updated.textContent = "Updated " + status.time;
  } catch (error) {
    updated.textContent = "Cannot read the status (" + error.message + ")";
  }
}
refresh();
setInterval(refresh, 5000);
</script>
</body>
</html>
)html");
    // Style and script have to stay inside the page, since the Content-Security-Policy that Answer
    // sends allows them inline, lets the script connect to its own origin and blocks the rest: an
    // image or a script file from elsewhere would not load. The raw text ends at the first closing
    // parenthesis followed by html and a quote, so the page must not contain that sequence. The
    // text is static, so the returned reference stays valid for later calls.
    return page;
}
