<?php
// How the tests talk to the running service: SOAP calls with PHP's own
// SoapClient (non-WSDL, the port's one SOAPAction), raw HTTP requests, and
// the service's database for checks behind the interface.

declare(strict_types=1);

use Vantorel\Service\Contract;

final class Env
{
    public static ?ServiceProcess $service = null;
    public static string $data;
    public static array $serverEnv;
    public static ?Vantorel\Service\Database $db = null;
    public static string $engine;
    /** Settings every test runs with; writeConfig adds to them. */
    public static array $baseConfig = [];
}

function soapClient(): SoapClient
{
    return new SoapClient(null, [
        'location' => Env::$service->base . Contract::PATH, 'uri' => Contract::NS,
        'trace' => true, 'exceptions' => true, 'connection_timeout' => 10,
    ]);
}

/** Calls OPERATION with PARAMS (name => value, in order) and returns the decoded result. */
function call(string $operation, array $params, ?SoapClient $client = null): mixed
{
    $client ??= soapClient();
    $args = [];
    foreach ($params as $name => $value) {
        $args[] = new SoapParam($value, $name);
    }
    return $client->__soapCall($operation, $args, ['soapaction' => Contract::SOAP_ACTION]);
}

function login(string $user, string $password): string
{
    return call('Login', ['user' => $user, 'password' => $password]);
}

function guestToken(): string
{
    return login('guest', 'qelmo');
}

/** A new account with a unique name; verified when asked. Returns [name, password, token]. */
function newAccount(bool $verified): array
{
    static $n = 0;
    $name = 'user' . (++$n) . '-' . bin2hex(random_bytes(3));
    $password = 'pw-' . bin2hex(random_bytes(4));
    call('Register', ['email' => "$name@example.org", 'displayname' => $name, 'password' => $password]);
    if ($verified) {
        [$status, $output] = vnadmin(['verify', $name]);
        same(0, $status, "vnadmin verify: $output");
    }
    return [$name, $password, login($name, $password)];
}

function postVideoType(string $title, int $category = 0, int $musicId = 1): SoapVar
{
    $fields = [
        'title' => new SoapVar($title, XSD_STRING), 'description' => new SoapVar('A test video', XSD_STRING),
        'tags' => new SoapVar('test', XSD_STRING),
        'categories' => new SoapVar([new SoapVar($category, XSD_INT)], SOAP_ENC_ARRAY, 'CategoryArrayType', Contract::NS),
        'privateFlag' => new SoapVar(false, XSD_BOOLEAN), 'musicId' => new SoapVar($musicId, XSD_INT),
    ];
    return new SoapVar((object)$fields, SOAP_ENC_OBJECT, 'PostVideoType', Contract::NS);
}

/** Runs the admin command against the test's data folder and database. */
function vnadmin(array $args, ?string $input = null): array
{
    return runCommand(['php', dirname(__DIR__, 2) . '/bin/vnadmin.php', ...$args], Env::$serverEnv, $input);
}

/** One HTTP request; returns [status, headers (lower-case name => value), body]. */
function http(string $method, string $path, array $headers = [], ?string $body = null): array
{
    if ($body !== null && !preg_grep('/^content-type:/i', $headers)) {
        $headers[] = 'Content-Type: application/octet-stream';
    }
    $context = stream_context_create(['http' => [
        'method' => $method, 'header' => implode("\r\n", $headers), 'content' => $body ?? '',
        'ignore_errors' => true, 'timeout' => 30, 'protocol_version' => '1.1',
    ]]);
    $url = str_starts_with($path, 'http') ? $path : Env::$service->base . $path;
    $stream = fopen($url, 'rb', false, $context);
    if ($stream === false) {
        throw new RuntimeException("$method $url: no answer");
    }
    $meta = stream_get_meta_data($stream);
    $response = stream_get_contents($stream);
    fclose($stream);
    $status = 0;
    $parsed = [];
    foreach ($meta['wrapper_data'] as $line) {
        if (preg_match('#^HTTP/\S+\s+(\d+)#', $line, $m)) {
            $status = (int)$m[1];
            $parsed = [];
        } elseif (str_contains($line, ':')) {
            [$name, $value] = explode(':', $line, 2);
            $parsed[strtolower(trim($name))] = trim($value);
        }
    }
    return [$status, $parsed, (string)$response];
}

/** Writes the service's config.ini (read on every request) with SETTINGS (section => [key => value]). */
function writeConfig(array $settings): void
{
    $settings = array_replace_recursive(Env::$baseConfig, $settings);
    $ini = '';
    foreach ($settings as $section => $values) {
        $ini .= "[$section]\n";
        foreach ($values as $key => $value) {
            $ini .= "$key = " . (is_string($value) ? '"' . $value . '"' : $value) . "\n";
        }
    }
    file_put_contents(Env::$data . '/config.ini', $ini);
}
