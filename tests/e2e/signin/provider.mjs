// A real OpenID provider (oidc-provider) on its own loopback address, with a
// sign-in page of its own: keys the test presses stand in for the user's
// clicks. Every request is recorded with its headers.
import http from 'node:http';
import fs from 'node:fs';
import Provider from 'oidc-provider';

const [port, record, elsewhere] = process.argv.slice(2);
const issuer = `http://127.0.0.2:${port}`;
const provider = new Provider(issuer, {
  clients: [{
    client_id: 'velta-app',
    application_type: 'native', // a loopback redirect on any port
    token_endpoint_auth_method: 'none',
    redirect_uris: ['http://127.0.0.1/callback'],
    grant_types: ['authorization_code'],
    response_types: ['code'],
  }],
  pkce: { methods: ['S256'], required: () => true },
  claims: { openid: ['sub'], profile: ['name'] },
  findAccount: async (ctx, id) => ({ accountId: id, claims: async () => ({ sub: id, name: 'Ada Lovelace' }) }),
  features: { devInteractions: { enabled: false } },
  interactions: { url: (ctx, interaction) => `/interaction/${interaction.uid}` },
  cookies: { keys: ['a key for this test alone'] },
});

const page = (uid, consent) => `<!DOCTYPE html><html><head><title>${consent ? 'Consent' : 'Sign in'}</title></head>
<body><h1>Company sign-in</h1>
<form id="f" method="post" action="/interaction/${uid}/submit"><button>Sign in</button></form>
<a id="cmd" href="velta:quit">quit</a> <a id="out" href="${elsewhere}">elsewhere</a>
<script>
${consent ? "document.getElementById('f').submit();" : ''}
document.addEventListener('keydown', function (e) {
  if (e.key === 'c') document.getElementById('cmd').click();
  if (e.key === 'x') document.getElementById('out').click();
  if (e.key === 's') document.getElementById('f').submit();
});
</script></body></html>`;

const handle = provider.callback();
http.createServer(async (req, res) => {
  fs.appendFileSync(record, `${req.method} ${req.url} ${JSON.stringify(req.headers)}\n`);
  const match = req.url.match(/^\/interaction\/([^/?]+)(\/submit)?/);
  if (!match) return handle(req, res);
  try {
    const details = await provider.interactionDetails(req, res);
    if (!match[2]) {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      return res.end(page(details.uid, details.prompt.name === 'consent'));
    }
    let result;
    if (details.prompt.name === 'login') {
      result = { login: { accountId: 'ada' } };
    } else {
      const grant = new provider.Grant({ accountId: details.session.accountId, clientId: details.params.client_id });
      grant.addOIDCScope('openid profile');
      result = { consent: { grantId: await grant.save() } };
    }
    await provider.interactionFinished(req, res, result, { mergeWithLastSubmission: false });
  } catch (e) {
    res.writeHead(500, { 'Content-Type': 'text/plain' });
    res.end(String(e));
  }
}).listen(Number(port), '127.0.0.2', () => console.log('provider on', issuer));
