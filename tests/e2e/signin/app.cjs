// An application that signs its user in through the company's provider with a
// real client library (openid-client): the authorisation code flow with PKCE.
// It keeps the server contract: its port as the first argument, /status,
// /shutdown, and the host's secret in its cookie.
const http = require('node:http');
const { Issuer, generators } = require('openid-client');

const [port, issuerUrl] = process.argv.slice(2);
const token = process.env.VELTA_SERVER_TOKEN || '';
const redirectUri = `http://127.0.0.1:${port}/callback`;
let client, pending = {}, user = null;

const html = (title, body) => `<!DOCTYPE html><html><head><title>${title}</title></head><body>
<h1>${title}</h1>${body}<script>document.addEventListener('keydown', function (e) {
  if (e.key === 'l') location = '/login'; });</script></body></html>`;

http.createServer(async (req, res) => {
  const cookie = req.headers.cookie || '';
  if (token && !cookie.includes(`VELTA_SERVER_TOKEN=${token}`)) {
    res.writeHead(401);
    return res.end();
  }
  const url = new URL(req.url, `http://127.0.0.1:${port}`);
  try {
    if (url.pathname === '/status') { res.writeHead(client ? 200 : 503); return res.end(); }
    if (url.pathname === '/shutdown') { res.writeHead(200); res.end('bye'); return process.exit(0); }
    if (url.pathname === '/login') {
      pending = { verifier: generators.codeVerifier(), state: generators.state(), nonce: generators.nonce() };
      const target = client.authorizationUrl({
        scope: 'openid profile', redirect_uri: redirectUri, state: pending.state, nonce: pending.nonce,
        code_challenge: generators.codeChallenge(pending.verifier), code_challenge_method: 'S256',
      });
      res.writeHead(302, { Location: target });
      return res.end();
    }
    if (url.pathname === '/callback') {
      const tokens = await client.callback(redirectUri, client.callbackParams(req),
        { code_verifier: pending.verifier, state: pending.state, nonce: pending.nonce });
      user = await client.userinfo(tokens.access_token);
      res.writeHead(302, { Location: '/' });
      return res.end();
    }
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(user ? html(`Hello ${user.name}`, '<p>Signed in.</p>') : html('Welcome', '<p>Press l to sign in.</p>'));
  } catch (e) {
    res.writeHead(500, { 'Content-Type': 'text/html' });
    res.end(html('Sign-in failed', `<pre>${String(e)}</pre>`));
  }
}).listen(Number(port), '127.0.0.1', async () => {
  client = new (await Issuer.discover(issuerUrl)).Client({
    client_id: 'velta-app', token_endpoint_auth_method: 'none', redirect_uris: [redirectUri],
  });
  console.log('application on', port);
});
